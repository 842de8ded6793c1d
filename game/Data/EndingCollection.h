/*
 * Gives endings their own collection type, built with Collection's inherited constructors.
 */
#pragma once

#include "game/Data/Collection.h"
#include "game/Data/Ending.h"

namespace Tamarind::Data {

class EndingCollection : public Collection<Ending> {
public:
    using Collection::Collection;
};

}  // namespace Tamarind::Data
