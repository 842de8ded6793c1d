#pragma once

#include "game/Data/Collection.h"
#include "game/Data/Incident.h"

namespace Tamarind::Data {

class IncidentCollection : public Collection<Incident> {
public:
    using Collection::Collection;
};

}  // namespace Tamarind::Data
