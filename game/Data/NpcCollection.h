#pragma once

#include "game/Data/Collection.h"
#include "game/Data/Player.h"

namespace Tamarind::Data {

class NpcCollection : public Collection<Player> {
public:
    using Collection::Collection;
};

}  // namespace Tamarind::Data
