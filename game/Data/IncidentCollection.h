#pragma once

#include <string>

#include "game/Data/Collection.h"
#include "game/Data/Incident.h"

namespace Tamarind::Data {

// One incident dataset: "incidents" (office), "incidents_field" (stories),
// "incidents_challenge" or "incidents_assessment". Each answers only for its
// own dataset.
class IncidentCollection : public Collection<Incident> {
public:
    using Collection::Collection;
    // The office incidents.
    IncidentCollection() : Collection(std::string("incidents")) {}
};

}  // namespace Tamarind::Data
