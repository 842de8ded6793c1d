#pragma once

#include <string>
#include <vector>

#include "game/Data/Operation.h"
#include "game/Data/RuleRecord.h"

namespace Tamarind::Data {

// Content bought or fought level by level (books, contests, equipment): element
// n of "levels" describes the step from level n to n + 1, so the player's
// current level indexes the next step directly.
class LevelledRecord : public RuleRecord {
public:
    using RuleRecord::RuleRecord;

    std::string id() const { return Get<std::string>("id"); }
    std::string name() const { return Get<std::string>("name"); }
    std::string description() const { return Get<std::string>("description"); }
    // The number of steps: the count of "levels" (not a key of its own).
    int maxLevel() const;
    // Run once per step (for a contest: when a stage is entered).
    std::vector<Operation> operations() const { return Operation::ListOf(*this, "operations"); }

    // The step taken from `level` ("levels." + level + ".price", ".name", …).
    int LevelPrice(int level) const { return Get<int>(LevelKey(level, "price")); }
    std::string LevelName(int level) const { return Get<std::string>(LevelKey(level, "name")); }
    std::string LevelDescription(int level) const { return Get<std::string>(LevelKey(level, "description")); }

protected:
    static std::string LevelKey(int level, const char* member) {
        return "levels." + std::to_string(level) + "." + member;
    }
};

}  // namespace Tamarind::Data
