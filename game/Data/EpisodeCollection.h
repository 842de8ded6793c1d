/*
 * Gives episodes their own collection type, built with Collection's inherited constructors.
 */
#pragma once

#include "game/Data/Collection.h"
#include "game/Data/Episode.h"

namespace Tamarind::Data {

class EpisodeCollection : public Collection<Episode> {
public:
    using Collection::Collection;
};

}  // namespace Tamarind::Data
