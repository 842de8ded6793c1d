#pragma once

#include <string>
#include <vector>

#include "game/Data/Collection.h"
#include "game/Data/Spell.h"

namespace Tamarind::Data {

class SpellCollection : public Collection<Spell> {
public:
    using Collection::Collection;

    // The first spell with that id (exact comparison), or null.
    const Spell* GetSpellById(const std::string& id) const { return GetById(id); }

    // The spells a record owns, in entry order, each a fresh view over the
    // content spell with the entry's "level" and "selected"; unknown ids skipped.
    std::vector<Spell> OwnedBy(const Model& owner) const;
};

}  // namespace Tamarind::Data
