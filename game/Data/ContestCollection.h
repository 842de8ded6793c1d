/*
 * Gives contests their own collection type, built with Collection's inherited constructors.
 */
#pragma once

#include "game/Data/Collection.h"
#include "game/Data/Contest.h"

namespace Tamarind::Data {

class ContestCollection : public Collection<Contest> {
public:
    using Collection::Collection;
};

}  // namespace Tamarind::Data
