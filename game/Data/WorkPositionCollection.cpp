/*
 * Finds career positions by level through a cached array of levels that runs parallel to the
 * collection. GetByLevel first lets LevelsKnown bring the cache up to date, and reads the records
 * themselves when it cannot be used. GetMaxLevel goes to the records directly.
 */
#include "game/Data/WorkPositionCollection.h"

#include <algorithm>

namespace Tamarind::Data {

bool WorkPositionCollection::LevelsKnown() const {
    const bool same =
        levelNodes_.size() == collection.size() &&
        std::equal(collection.begin(), collection.end(), levelNodes_.begin(),
                   [](const WorkPosition& p, const engine::json::NodePtr& n) { return p.jsonNode == n; });
    // The nodes are compared by identity and in order, so adding, removing, replacing or
    // reordering records rebuilds the cache.
    if (!same) {
        levelNodes_.clear();
        levels_.clear();
        std::vector<int> levels;
        bool plain = true;
        for (const WorkPosition& position : collection) {
            levelNodes_.push_back(position.jsonNode);
            const auto* member = position.jsonNode ? position.jsonNode->FindMember("level") : nullptr;
            int level = 0;
            // Anything but a plain integer is read each time, as the record reader reports it.
            plain = plain && member && member->IsLeaf() && ParseIntText(member->Value(), level);
            levels.push_back(level);
        }
        // One level that is not plain leaves `levels_` empty while `levelNodes_` stays filled:
        // later calls answer false without parsing again.
        if (plain) levels_ = std::move(levels);
    }
    return !collection.empty() && levels_.size() == collection.size();
}

const WorkPosition* WorkPositionCollection::GetByLevel(int level) const {
    if (LevelsKnown()) {
        // The first match in `levels_` has the same index as its record, so duplicates resolve as
        // in the loop below.
        const auto it = std::find(levels_.begin(), levels_.end(), level);
        return it == levels_.end() ? nullptr : &collection[static_cast<size_t>(it - levels_.begin())];
    }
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
