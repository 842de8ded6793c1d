#include "game/Helper/Rotate.h"

#include <cmath>

#include "engine/ui/Node.h"

namespace Tamarind::Helper {

void Rotate::Start() {
    startSpin_ = node()->spin;
    turned_ = 0;
}

void Rotate::Update(double dt) {
    // Kept within a turn so a long session never loses precision.
    turned_ = std::fmod(turned_ + kDegreesPerSecond * dt, 360.0);
    node()->spin = startSpin_ + static_cast<float>(turned_);
}

}  // namespace Tamarind::Helper
