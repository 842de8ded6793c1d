#pragma once

#include "engine/ui/Component.h"

namespace Tamarind::Helper {

// Turns its node about the vertical axis at a steady speed of game time,
// from the orientation it had when the component started.
class Rotate : public engine::ui::Component {
public:
    static constexpr double kDegreesPerSecond = 100;

    void Start() override;
    void Update(double dt) override;

private:
    float startSpin_ = 0;
    double turned_ = 0;
};

}  // namespace Tamarind::Helper
