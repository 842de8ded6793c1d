#pragma once

#include "game/Data/Collection.h"
#include "game/Data/Chapter.h"

namespace Tamarind::Data {

class ChapterCollection : public Collection<Chapter> {
public:
    using Collection::Collection;
};

}  // namespace Tamarind::Data
