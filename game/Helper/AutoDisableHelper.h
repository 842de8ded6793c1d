#pragma once

#include "engine/ui/Component.h"

namespace Tamarind::Helper {

// Hides its node `waitSeconds` of game time after the node was shown (a
// banner or hint that goes by itself).
class AutoDisableHelper : public engine::ui::Component {
public:
    double waitSeconds = 2;

    void Start() override { shownFor_ = 0; }
    void Update(double dt) override;

private:
    double shownFor_ = 0;
    bool wasShown_ = false;
};

}  // namespace Tamarind::Helper
