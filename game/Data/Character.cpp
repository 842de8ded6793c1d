/*
 * Resolves a character's starting spells and styles through GameController's collections,
 * answering an empty list while the collection in question is not set.
 */
#include "game/Data/Character.h"

#include "game/Controller/GameController.h"

namespace Tamarind::Data {

using Controller::GameController;

std::vector<Spell> Character::spells() const {
    return GameController::spells ? GameController::spells->OwnedBy(*this) : std::vector<Spell>();
}

std::vector<Style> Character::styles() const {
    return GameController::styles ? GameController::styles->OwnedBy(*this) : std::vector<Style>();
}

}  // namespace Tamarind::Data
