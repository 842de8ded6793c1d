#pragma once

#include "game/Data/Character.h"
#include "game/Data/Collection.h"

namespace Tamarind::Data {

class CharacterCollection : public Collection<Character> {
public:
    using Collection::Collection;
};

}  // namespace Tamarind::Data
