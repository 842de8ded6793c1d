#pragma once

#include <string>
#include <vector>

#include "game/Data/IncidentOption.h"
#include "game/Data/RuleRecord.h"

namespace Tamarind::Data {

class Player;

// An office event, field story, challenge or assessment event with its options.
class Incident : public RuleRecord {
public:
    using RuleRecord::RuleRecord;

    // The player's history of the incident is stored under this id.
    std::string id() const { return Get<std::string>("id"); }
    std::string pool() const { return Get<std::string>("pool"); }
    // 1, 2 or 3: how the incident is weighted and the colour of its trigger.
    // (The key is spelt so in the datasets.)
    int neutraility() const { return Get<int>("neutraility"); }
    // Base weight in the draw.
    int rate() const { return Get<int>("rate"); }
    // Counts as an explored story.
    bool isForExplore() const { return Get<bool>("isForExplore"); }
    bool randomOptionSequence() const { return Get<bool>("randomOptionSequence"); }
    // Closed for the player after it happened once.
    bool onceOnly() const { return Get<bool>("onceOnly"); }
    std::string name() const { return Get<std::string>("name"); }
    std::string description() const { return Get<std::string>("description"); }

    // The options in document order.
    std::vector<IncidentOption> options() const;
    // The options as listed to the player: shuffled when randomOptionSequence is set.
    std::vector<IncidentOption> ListedOptions() const;

    // The incident may happen: all its conditions hold.
    bool Validate(Player& player) const { return ValidateOwnConditions(player); }
};

}  // namespace Tamarind::Data
