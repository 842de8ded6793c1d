#pragma once

#include "game/Data/Model.h"

namespace Tamarind::Data {

class Book : public Model {
public:
    using Model::Model;
};

}  // namespace Tamarind::Data
