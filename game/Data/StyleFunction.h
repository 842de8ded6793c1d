#pragma once

#include "game/Data/Model.h"

namespace Tamarind::Data {

// One number of a style's description: a base and a per-level growth.
class StyleFunction : public Model {
public:
    using Model::Model;

    float base_rate() const { return Get<float>("base"); }
    float growth() const { return Get<float>("growth"); }
};

}  // namespace Tamarind::Data
