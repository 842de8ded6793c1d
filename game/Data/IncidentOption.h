#pragma once

#include <string>
#include <vector>

#include "game/Data/Model.h"
#include "game/Data/Operation.h"

namespace Tamarind::Data {

// One choice of an incident. Its operations run with the incident's variables
// and the option itself as the rule context.
class IncidentOption : public Model {
public:
    using Model::Model;

    // The option's index text.
    std::string id() const { return Get<std::string>("index"); }
    // When not empty, choosing the option starts a battle against this opponent.
    std::string npc() const { return Get<std::string>("npc"); }
    bool showAd() const { return Get<bool>("showAd"); }
    // How a battle's outcome selects the follow-up: 1, 2 or 3.
    int resultType() const { return Get<int>("resultType"); }
    std::string description() const { return Get<std::string>("description"); }
    std::string result() const { return Get<std::string>("result"); }
    // Effects when chosen, or when the battle is won.
    std::vector<Operation> operations() const { return Operation::ListOf(*this, "operations"); }
    // Effects when the battle is lost.
    std::vector<Operation> defeatOperations() const { return Operation::ListOf(*this, "defeatOperations"); }
};

}  // namespace Tamarind::Data
