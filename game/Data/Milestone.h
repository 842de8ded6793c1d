#pragma once

#include <string>

#include "game/Data/RuleRecord.h"

namespace Tamarind::Data {

class Player;

// A story milestone (a chapter or an episode): achieved while its conditions hold.
class Milestone : public RuleRecord {
public:
    using RuleRecord::RuleRecord;

    std::string id() const { return Get<std::string>("id"); }
    std::string name() const { return Get<std::string>("name"); }
    std::string description() const { return Get<std::string>("description"); }
    std::string finishedName() const { return Get<std::string>("finishedName"); }
    std::string finishedDescription() const { return Get<std::string>("finishedDescription"); }
    // The district the milestone belongs to.
    std::string districtId() const { return Get<std::string>("districtId"); }

    bool Validate(Player& player) const { return ValidateOwnConditions(player); }
};

}  // namespace Tamarind::Data
