#pragma once

#include <string>

#include "game/Data/RuleRecord.h"

namespace Tamarind::Data {

class Player;

// A district of the city map, explored for the stories of its pool.
class District : public RuleRecord {
public:
    using RuleRecord::RuleRecord;

    std::string id() const { return Get<std::string>("id"); }
    // The story pool explored here.
    std::string pool() const { return Get<std::string>("pool"); }
    std::string name() const { return Get<std::string>("name"); }
    std::string description() const { return Get<std::string>("description"); }
    int exposureRequired() const { return Get<int>("exposureRequired"); }
    int x() const { return Get<int>("x"); }
    int y() const { return Get<int>("y"); }
    std::string spriteName() const { return Get<std::string>("spriteName"); }

    // The district is available: all its conditions hold.
    bool Validate(Player& player) const { return ValidateOwnConditions(player); }
};

}  // namespace Tamarind::Data
