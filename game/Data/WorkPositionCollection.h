#pragma once

#include "game/Data/Collection.h"
#include "game/Data/WorkPosition.h"

namespace Tamarind::Data {

class WorkPositionCollection : public Collection<WorkPosition> {
public:
    using Collection::Collection;
};

}  // namespace Tamarind::Data
