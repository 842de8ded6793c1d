#pragma once

#include <vector>

#include "game/Data/SpellFunction.h"
#include "game/Data/Technique.h"

namespace Tamarind::Data {

// A spell, which works on its own at the start of every round of a battle.
// Unlike a style's, its "conditions" are evaluated: they gate its routines.
class Spell : public Technique {
public:
    using Technique::Technique;

    // Spells carry no function records; the list is always empty.
    std::vector<SpellFunction> functions() const { return {}; }
};

}  // namespace Tamarind::Data
