/*
 * Builds typed option views over the incident's JSON, in stored or shuffled order.
 */
#include "game/Data/Incident.h"

#include "game/Data/ViewList.h"

namespace Tamarind::Data {

std::vector<IncidentOption> Incident::options() const {
    return ViewsOf<IncidentOption>(*this, "options");
}

std::vector<IncidentOption> Incident::ListedOptions() const {
    std::vector<IncidentOption> listed;
    // With the flag set, each call shuffles anew, so two calls may differ in order.
    for (Model& option : GetCollection("options", randomOptionSequence()))
        listed.emplace_back(option.jsonNode);
    return listed;
}

}  // namespace Tamarind::Data
