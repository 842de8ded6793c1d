#include "game/Helper/AutoDisableHelper.h"

#include "engine/ui/Node.h"

namespace Tamarind::Helper {

void AutoDisableHelper::Update(double dt) {
    if (!node()) return;
    // Updates run only while the node is active: a frame without one hid it.
    if (!wasShown_) shownFor_ = 0;
    wasShown_ = true;
    shownFor_ += dt;
    if (shownFor_ < waitSeconds) return;
    node()->Hide();
    wasShown_ = false;
    shownFor_ = 0;
}

}  // namespace Tamarind::Helper
