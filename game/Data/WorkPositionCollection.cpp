#include "game/Data/WorkPositionCollection.h"

#include <algorithm>

namespace Tamarind::Data {

const WorkPosition* WorkPositionCollection::GetByLevel(int level) const {
    for (const WorkPosition& position : collection)
        if (position.level() == level) return &position;
    return nullptr;
}

int WorkPositionCollection::GetMaxLevel() const {
    if (collection.empty()) return 0;
    int highest = collection.front().level();
    for (const WorkPosition& position : collection) highest = std::max(highest, position.level());
    return highest;
}

}  // namespace Tamarind::Data
