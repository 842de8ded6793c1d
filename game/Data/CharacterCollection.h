#pragma once

#include "game/Data/Collection.h"
#include "game/Data/Character.h"

namespace Tamarind::Data {

class CharacterCollection : public Collection<Character> {
public:
    using Collection::Collection;
};

}  // namespace Tamarind::Data
