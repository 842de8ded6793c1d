/*
 * Gives entertainments their own collection type, built with Collection's inherited constructors.
 */
#pragma once

#include "game/Data/Collection.h"
#include "game/Data/Entertainment.h"

namespace Tamarind::Data {

class EntertainmentCollection : public Collection<Entertainment> {
public:
    using Collection::Collection;
};

}  // namespace Tamarind::Data
