#pragma once

#include <vector>

#include "game/Data/StyleFunction.h"
#include "game/Data/Technique.h"

namespace Tamarind::Data {

// A martial style, fired in battle by completing its three-cell pattern (or a
// straight line, for the owner's strike). What it does is carried by its
// "operations" and "routines" (battle effect records) with its "variables".
class Style : public Technique {
public:
    using Technique::Technique;

    // The style hits even when the defender's dodge roll succeeds.
    bool ignoreDodge() const { return Get<bool>("ignoreDodge"); }
    // The style's hit is never shown as an explosive hit.
    bool ignoreExplode() const { return Get<bool>("ignoreExplode"); }
    int manaBase() const { return Get<int>("manaBase"); }
    float manaGrowth() const { return Get<float>("manaGrowth"); }
    std::vector<StyleFunction> functions() const;

    // max(0, manaBase + trunc(manaGrowth / 100 × manaBase × (level − 1))).
    int GetManaRequired(int atLevel) const;
    // At the owner's level: what the battle asks of a fighter's copy.
    int GetManaRequired() const { return GetManaRequired(level); }

    // The owner's flags and this battle's pattern (not stored in the content).
    bool strike = false;
    // Grid cells 1 to 9 that fire the style in the current battle, already rotated.
    std::vector<int> pattern;
    // Quarter-turns applied to the pattern, 0 to 3.
    int patternOrientation = 0;
};

}  // namespace Tamarind::Data
