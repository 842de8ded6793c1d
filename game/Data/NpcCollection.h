#pragma once

#include <string>

#include "game/Data/Collection.h"
#include "game/Data/Player.h"

namespace Tamarind::Data {

// The non-player opponents: each element of the "npcs" dataset is a complete
// Player record.
class NpcCollection : public Collection<Player> {
public:
    using Collection::Collection;

    // The first opponent whose "id" is `id`; nullptr when none.
    const Player* GetNpcById(const std::string& id) const { return GetById(id); }
};

}  // namespace Tamarind::Data
