#pragma once

#include <string>
#include <vector>

#include "game/Data/LevelledRecord.h"

namespace Tamarind::Data {

// A contest fought stage by stage. The player's keys are "contests." + id +
// ".id" (the contest is open while it is not empty) and ".level".
class Contest : public LevelledRecord {
public:
    using LevelledRecord::LevelledRecord;

    std::string lockedDescription() const { return Get<std::string>("lockedDescription"); }
    std::string maxLevelDescription() const { return Get<std::string>("maxLevelDescription"); }
    // The opponent of the stage entered from `level`.
    std::string LevelNpc(int level) const { return Get<std::string>(LevelKey(level, "npc")); }

    // When a stage is won, and when the last stage is won.
    std::vector<Operation> levelOperations() const { return Operation::ListOf(*this, "levelOperations"); }
    std::vector<Operation> maxLevelOperations() const {
        return Operation::ListOf(*this, "maxLevelOperations");
    }
};

}  // namespace Tamarind::Data
