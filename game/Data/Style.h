#pragma once

#include "game/Data/Model.h"

namespace Tamarind::Data {

class Style : public Model {
public:
    using Model::Model;

    // The owner's level and flags, set by the owner's style list.
    int level = 1;
    bool selected = false;
    bool strike = false;
};

}  // namespace Tamarind::Data
