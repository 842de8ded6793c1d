/*
 * Evaluates a record's conditions, building the condition and variable views anew per call.
 */
#include "game/Data/RuleRecord.h"

#include "game/Data/Player.h"

namespace Tamarind::Data {

bool RuleRecord::ValidateOwnConditions(Player& player) const {
    return Condition::AllHold(conditions(), player, variables(), this);
}

}  // namespace Tamarind::Data
