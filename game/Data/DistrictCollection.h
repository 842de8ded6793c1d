/*
 * Gives districts their own collection type, built with Collection's inherited constructors.
 */
#pragma once

#include "game/Data/Collection.h"
#include "game/Data/District.h"

namespace Tamarind::Data {

class DistrictCollection : public Collection<District> {
public:
    using Collection::Collection;
};

}  // namespace Tamarind::Data
