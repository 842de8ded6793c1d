#pragma once

#include <string>

#include "game/Data/Model.h"

namespace Tamarind::Data {

// A fighting foundation the player trains; its level is the player attribute
// named by `propertyKey` (for example "coreFighting").
class Foundation : public Model {
public:
    using Model::Model;

    std::string id() const { return Get<std::string>("id"); }
    std::string name() const { return Get<std::string>("name"); }
    std::string description() const { return Get<std::string>("description"); }
    std::string function() const { return Get<std::string>("function"); }
    int maxLevel() const { return Get<int>("maxLevel"); }
    int experienceBase() const { return Get<int>("experienceBase"); }
    int experienceGrowth() const { return Get<int>("experienceGrowth"); }
    // Multiplier of the foundation's level in the fighting formulas.
    int rate() const { return Get<int>("rate"); }
    bool inborn() const { return Get<bool>("inborn"); }
    std::string propertyKey() const { return Get<std::string>("propertyKey"); }

    // experienceBase + (experienceGrowth / 100 × experienceBase × (level − 1))
    // in 32-bit floats, truncated. Unlike a style's or spell's cost it has no
    // floor at 0; play never asks for a level below 1.
    int GetExperienceRequired(int level) const;
};

}  // namespace Tamarind::Data
