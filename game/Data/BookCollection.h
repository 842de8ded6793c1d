/*
 * Gives Book records the typed list and id lookup of Collection.
 */
#pragma once

#include "game/Data/Book.h"
#include "game/Data/Collection.h"

namespace Tamarind::Data {

class BookCollection : public Collection<Book> {
public:
    using Collection::Collection;
};

}  // namespace Tamarind::Data
