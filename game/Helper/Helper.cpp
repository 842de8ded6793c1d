/*
 * Finds the PlayerSource on the tagged node: Start searches every time, while Init keeps a pointer
 * already found.
 */
#include "game/Helper/Helper.h"

#include "engine/ui/Node.h"

namespace Tamarind::Helper {

void Helper::Start() {
    gameController = FindGameController();
}

void Helper::Init() {
    if (!gameController) gameController = FindGameController();
}

PlayerSource* Helper::FindGameController() const {
    // A component without a node has no tree to search.
    if (!node()) return nullptr;
    engine::ui::Node* tagged = node()->Root().FindByTag(kGameControllerTag);
    return tagged ? tagged->GetComponent<PlayerSource>() : nullptr;
}

}  // namespace Tamarind::Helper
