/*
 * Hands view components the controller's current player, asked for anew on each call.
 */
#include "game/Helper/GameControllerLink.h"

#include "game/Controller/GameController.h"

namespace Tamarind::Helper {

std::shared_ptr<Data::Player> GameControllerLink::CurrentPlayer() const {
    return controller_.CurrentPlayer();
}

}  // namespace Tamarind::Helper
