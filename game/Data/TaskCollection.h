#pragma once

#include "game/Data/Collection.h"
#include "game/Data/Task.h"

namespace Tamarind::Data {

// The "tasks" dataset, or the day's offered tasks built by the day cycle.
class TaskCollection : public Collection<Task> {
public:
    using Collection::Collection;
};

}  // namespace Tamarind::Data
