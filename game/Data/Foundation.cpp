/*
 * Derives the experience cost of a foundation level from its stored base and growth through
 * LevelCost.
 */
#include "game/Data/Foundation.h"

#include "game/Data/LevelCost.h"

namespace Tamarind::Data {

int Foundation::GetExperienceRequired(int level) const {
    return LevelCost(experienceBase(), static_cast<float>(experienceGrowth()), level);
}

}  // namespace Tamarind::Data
