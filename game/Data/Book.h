#pragma once

#include <string>

#include "game/Data/LevelledRecord.h"

namespace Tamarind::Data {

// A book studied step by step; the player's level is "books." + id + ".level".
// Its operations (with its variables) run once per study step.
class Book : public LevelledRecord {
public:
    using LevelledRecord::LevelledRecord;

    // When finished the book leaves the list instead of showing its final
    // texts; while unfinished its progress shows as level/maximum.
    bool maxLevelHide() const { return Get<bool>("maxLevelHide"); }
    // Not offered: hidden while unfinished.
    bool notForSale() const { return Get<bool>("notForSale"); }
    std::string maxLevelName() const { return Get<std::string>("maxLevelName"); }
    std::string maxLevelDescription() const { return Get<std::string>("maxLevelDescription"); }
    // When not empty, a study step ends with the "levelUp" notice carrying it.
    std::string skillName() const { return Get<std::string>("skillName"); }
};

}  // namespace Tamarind::Data
