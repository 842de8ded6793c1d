/*
 * Gives Chapter records the typed list and id lookup of Collection.
 */
#pragma once

#include "game/Data/Chapter.h"
#include "game/Data/Collection.h"

namespace Tamarind::Data {

class ChapterCollection : public Collection<Chapter> {
public:
    using Collection::Collection;
};

}  // namespace Tamarind::Data
