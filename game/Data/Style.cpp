/*
 * Supplies a style's description numbers and its mana cost, floored at zero.
 */
#include "game/Data/Style.h"

#include <algorithm>

#include "game/Data/LevelCost.h"
#include "game/Data/ViewList.h"

namespace Tamarind::Data {

std::vector<StyleFunction> Style::functions() const {
    return ViewsOf<StyleFunction>(*this, "functions");
}

int Style::GetManaRequired(int atLevel) const {
    // Base 10, growth 50, level 3: 10 + 10 = 20.
    return std::max(0, LevelCost(manaBase(), manaGrowth(), atLevel));
}

}  // namespace Tamarind::Data
