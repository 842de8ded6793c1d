/*
 * Gives equipment its own collection type, built with Collection's inherited constructors.
 */
#pragma once

#include "game/Data/Collection.h"
#include "game/Data/Equipment.h"

namespace Tamarind::Data {

class EquipmentCollection : public Collection<Equipment> {
public:
    using Collection::Collection;
};

}  // namespace Tamarind::Data
