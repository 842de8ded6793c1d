/*
 * Holds the hooks' empty default bodies and the single shared instance, which a do-nothing object
 * fills at the start and after a null.
 */
#include "game/Data/PlayerHooks.h"

namespace Tamarind::Data {

void PlayerHooks::StartNotice(const Notice*, int, const std::string&, int) {}
void PlayerHooks::ShowTitle(const std::string&) {}
void PlayerHooks::UpdateEnergyBar(int) {}
void PlayerHooks::UpdateHealthBar(int) {}
void PlayerHooks::RefreshManaBar() {}

namespace {
std::shared_ptr<PlayerHooks>& Slot() {
    static std::shared_ptr<PlayerHooks> hooks = std::make_shared<PlayerHooks>();
    return hooks;
}
}  // namespace

PlayerHooks& PlayerHooks::Current() {
    return *Slot();
}

void PlayerHooks::SetCurrent(std::shared_ptr<PlayerHooks> hooks) {
    // The slot lets go of the previous instance here, so don't keep a reference from Current()
    // across this call.
    Slot() = hooks ? std::move(hooks) : std::make_shared<PlayerHooks>();
}

}  // namespace Tamarind::Data
