#pragma once

#include "game/Data/Collection.h"
#include "game/Data/WorkPosition.h"

namespace Tamarind::Data {

class WorkPositionCollection : public Collection<WorkPosition> {
public:
    using Collection::Collection;

    // The first position of that level, or null.
    const WorkPosition* GetByLevel(int level) const;
    // The highest level of all positions; 0 when there are none.
    int GetMaxLevel() const;
};

}  // namespace Tamarind::Data
