#pragma once

#include "game/Data/Model.h"

namespace Tamarind::Data {

class Spell : public Model {
public:
    using Model::Model;

    // The owner's level and flag, set by the owner's spell list.
    int level = 1;
    bool selected = false;
};

}  // namespace Tamarind::Data
