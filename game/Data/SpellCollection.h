#pragma once

#include "game/Data/Collection.h"
#include "game/Data/Spell.h"

namespace Tamarind::Data {

class SpellCollection : public Collection<Spell> {
public:
    using Collection::Collection;
};

}  // namespace Tamarind::Data
