/*
 * Tests an ending's conditions through a list cached per content node.
 */
#include "game/Data/Ending.h"

#include "game/Data/Player.h"

namespace Tamarind::Data {

bool Ending::Validate(Player& player, const VariableList& variables, const Model* model) const {
    return Condition::AllHold(CachedConditions(), player, variables, model);
}

const std::vector<Condition>& Ending::CachedConditions() const {
    // A null conditionsFrom_ means nothing is cached, so a null node is reread on each call.
    if (!conditionsFrom_ || conditionsFrom_ != jsonNode) {
        conditions_ = conditions();
        conditionsFrom_ = jsonNode;
    }
    return conditions_;
}

}  // namespace Tamarind::Data
