#pragma once

#include <string>

#include "game/Data/RuleRecord.h"

namespace Tamarind::Data {

// What styles and spells share: identity, level-dependent experience cost,
// the description template and the owner's level. A fighter's own techniques
// are fresh views over the content record's node; `level` and `selected`
// belong to that view only. Their "operations" and "routines" are battle
// effect records, read by the battle, not rule operations.
class Technique : public RuleRecord {
public:
    using RuleRecord::RuleRecord;

    std::string id() const { return Get<std::string>("id"); }
    std::string name() const { return Get<std::string>("name"); }
    // Display order in lists.
    int sort() const { return Get<int>("sort"); }
    int maxLevel() const { return Get<int>("maxLevel"); }
    int experienceBase() const { return Get<int>("experienceBase"); }
    float experienceGrowth() const { return Get<float>("experienceGrowth"); }
    // The description template, with the placeholders $x, $y, $z, $x%, $y%, $z%.
    std::string function() const { return Get<std::string>("function"); }
    // Key path, in the owner's record, of the owner's level in this technique;
    // read by the "growth" rule source.
    std::string playerLevelKey() const { return Get<std::string>("playerLevelKey"); }

    // max(0, experienceBase + trunc(experienceGrowth / 100 × experienceBase × (level − 1))).
    int GetExperienceRequired(int level) const;
    int GetExperienceRequired() const { return GetExperienceRequired(level); }

    // The description at `level`: for each of x, y, z whose base is above 0,
    // value = growth × max(0, level − 1) + base; "$x%" becomes value × 100
    // rounded to 2 decimals followed by "%", then "$x" becomes value (at most
    // 7 significant digits). Numbers use "." and drop trailing zeros.
    std::string GetFunctionText(int level) const;

    // The owner's level and battle selection (not stored in the content).
    int level = 1;
    bool selected = false;
};

}  // namespace Tamarind::Data
