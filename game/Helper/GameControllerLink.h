#pragma once

#include <memory>

#include "engine/ui/Component.h"
#include "game/Helper/PlayerSource.h"

namespace Tamarind::Controller {
class GameController;
}

namespace Tamarind::Helper {

// Sits on the game screen's node tagged "GameController", so the view
// components bound to "Player" find the running game's player there.
class GameControllerLink : public engine::ui::Component, public PlayerSource {
public:
    explicit GameControllerLink(const Controller::GameController& controller) : controller_(controller) {}
    std::shared_ptr<Data::Player> CurrentPlayer() const override;

private:
    const Controller::GameController& controller_;
};

}  // namespace Tamarind::Helper
