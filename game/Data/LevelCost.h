#pragma once

namespace Tamarind::Data {

// The cost of a level that grows by a percentage of its base per level above
// 1: base + trunc(growth / 100 × base × (level − 1)), the product in 32-bit
// floats in that order and truncated toward zero before the addition. Shared
// by the experience of foundations, styles and spells and the mana of styles;
// callers that never go below 0 floor it themselves.
int LevelCost(int base, float growthPercent, int level);

}  // namespace Tamarind::Data
