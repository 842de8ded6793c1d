#include "game/Data/Ending.h"

#include "game/Data/Player.h"

namespace Tamarind::Data {

bool Ending::Validate(Player& player, const VariableList& variables, const Model* model) const {
    return Condition::AllHold(conditions(), player, variables, model);
}

}  // namespace Tamarind::Data
