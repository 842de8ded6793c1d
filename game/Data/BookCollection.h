#pragma once

#include "game/Data/Collection.h"
#include "game/Data/Book.h"

namespace Tamarind::Data {

class BookCollection : public Collection<Book> {
public:
    using Collection::Collection;
};

}  // namespace Tamarind::Data
