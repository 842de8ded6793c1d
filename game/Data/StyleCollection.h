#pragma once

#include <string>
#include <vector>

#include "game/Data/Collection.h"
#include "game/Data/Style.h"

namespace Tamarind::Data {

class StyleCollection : public Collection<Style> {
public:
    using Collection::Collection;

    // The first style with that id (exact comparison), or null.
    const Style* GetStyleById(const std::string& id) const { return GetById(id); }

    // The styles a record owns (a player's or a character's "styles" entries),
    // in entry order: each a fresh view over the content style with the entry's
    // "level", "selected" and "strike". Entries whose id is not a style are skipped.
    std::vector<Style> OwnedBy(const Model& owner) const;
};

}  // namespace Tamarind::Data
