#pragma once

#include "game/Data/Collection.h"
#include "game/Data/Style.h"

namespace Tamarind::Data {

class StyleCollection : public Collection<Style> {
public:
    using Collection::Collection;
};

}  // namespace Tamarind::Data
