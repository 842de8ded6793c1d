#pragma once

#include "game/Data/Model.h"

namespace Tamarind::Data {

// The record of a career, and of a non-player opponent.
class Player : public Model {
public:
    using Model::Model;
};

}  // namespace Tamarind::Data
