#pragma once

#include "game/Data/Collection.h"
#include "game/Data/Foundation.h"

namespace Tamarind::Data {

class FoundationCollection : public Collection<Foundation> {
public:
    using Collection::Collection;
};

}  // namespace Tamarind::Data
