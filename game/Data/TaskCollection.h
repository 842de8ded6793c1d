#pragma once

#include "game/Data/Collection.h"
#include "game/Data/Task.h"

namespace Tamarind::Data {

class TaskCollection : public Collection<Task> {
public:
    using Collection::Collection;
};

}  // namespace Tamarind::Data
