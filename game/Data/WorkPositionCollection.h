#pragma once

#include <vector>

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

private:
    // The day reads positions by level dozens of times: their levels, read
    // once while every record holds a plain integer level, for the records
    // they were read from (held, so no later node can take an address).
    bool LevelsKnown() const;
    mutable std::vector<int> levels_;
    mutable std::vector<engine::json::NodePtr> levelNodes_;
};

}  // namespace Tamarind::Data
