#pragma once

#include <string>

#include "game/Data/LevelledRecord.h"

namespace Tamarind::Data {

// Equipment bought level by level; the player's level is "equipments." + id +
// ".level". Its operations run once per step bought, with no variables and
// the equipment itself as the rule context.
class Equipment : public LevelledRecord {
public:
    using LevelledRecord::LevelledRecord;

    // Buying it is not limited by the player's equipment capacity.
    bool ignoreCapacity() const { return Get<bool>("ignoreCapacity"); }
    std::string maxLevelName() const { return Get<std::string>("maxLevelName"); }
    std::string maxLevelDescription() const { return Get<std::string>("maxLevelDescription"); }
    // Equipment has no variables of its own; rule errors still name it.
    VariableList variables() const { return VariableList::None(*this); }
};

}  // namespace Tamarind::Data
