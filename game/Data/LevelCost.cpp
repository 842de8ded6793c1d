/*
 * Computes a level cost that grows linearly.
 */
#include "game/Data/LevelCost.h"

#include <cstdint>

#include "engine/math/Arith.h"

namespace Tamarind::Data {

int LevelCost(int base, float growthPercent, int level) {
    // 64 bits keep the lowest int minus 1 from overflowing.
    const float steps = static_cast<float>(static_cast<int64_t>(level) - 1);
    const float extra = growthPercent / 100.0f * static_cast<float>(base) * steps;
    // Base 50, growth 25, level 4: 37.5 truncates to 37, giving 87.
    return engine::TruncToInt(static_cast<double>(base) + engine::TruncToInt(static_cast<double>(extra)));
}

}  // namespace Tamarind::Data
