#pragma once

#include "game/Data/Model.h"

namespace Tamarind::Data {

// The spell counterpart of StyleFunction; spells carry none in their content.
class SpellFunction : public Model {
public:
    using Model::Model;

    float base_rate() const { return Get<float>("base"); }
    float growth() const { return Get<float>("growth"); }
};

}  // namespace Tamarind::Data
