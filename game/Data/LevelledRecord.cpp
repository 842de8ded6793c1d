/*
 * Derives the step count from the record's JSON.
 */
#include "game/Data/LevelledRecord.h"

namespace Tamarind::Data {

int LevelledRecord::maxLevel() const {
    if (!jsonNode) return 0;
    const NodePtr levels = jsonNode->Get("levels");
    // Get answers null when the record's node is a plain value.
    return levels ? static_cast<int>(levels->Count()) : 0;
}

}  // namespace Tamarind::Data
