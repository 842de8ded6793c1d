#pragma once

#include "game/Data/Model.h"

namespace Tamarind::Data {

class Ending : public Model {
public:
    using Model::Model;
};

}  // namespace Tamarind::Data
