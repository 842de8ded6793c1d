#pragma once

#include <memory>

#include "game/Data/Player.h"

namespace Tamarind::Helper {

// What the view components need of the day-cycle controller: the player of
// the running game (none between games). The component on the scene object
// tagged "GameController" implements it.
class PlayerSource {
public:
    virtual ~PlayerSource() = default;
    virtual std::shared_ptr<Data::Player> CurrentPlayer() const = 0;
};

}  // namespace Tamarind::Helper
