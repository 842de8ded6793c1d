#pragma once

#include "game/Data/Model.h"

namespace Tamarind::Data {

class Spell : public Model {
public:
    using Model::Model;
};

}  // namespace Tamarind::Data
