/*
 * Goes through a fixed list of screens and presses the button of the first visible one that has
 * it. The result tells the caller whether the key was used up.
 */
#include "game/Helper/BackKeyHelper.h"

#include "engine/ui/Button.h"
#include "engine/ui/Node.h"

namespace Tamarind::Helper {

const std::vector<BackKeyHelper::Screen>& BackKeyHelper::Screens() {
    // An inner panel must stand before its parent: with "StartGame" ahead of "StartGame/Restore",
    // the key would leave the whole screen instead of closing the inner window.
    static const std::vector<Screen> screens{
        {"Reporter", "Reporter/Close"},
        {"Setting", "Setting/Window/Close"},
        {"PvpTrial", "PvpTrial/BtnBack"},
        {"StartGame/Restore", "StartGame/Restore/Window/Cancel"},
        {"StartGame", "StartGame/Back"},
        {"EndlessMode", "EndlessMode/Back"},
        {"CharacterSetting", "CharacterSetting/Back"},
        {"SelectCharacter", "SelectCharacter/Back"},
        {"Game/History", "Game/History/Close"},
        {"Game/Instruction", "Game/Instruction/Close"},
    };
    return screens;
}

bool BackKeyHelper::Press() const {
    for (const auto& screen : Screens()) {
        const engine::ui::Node* panel = root_.Find(screen.panel);
        if (!panel || !panel->VisibleInHierarchy()) continue;
        auto* button = root_.FindAs<engine::ui::Button>(screen.button);
        // A screen without its button (a layout of another version) leaves the key to the day.
        if (!button) continue;
        // A hidden button, or one without a handler, still uses up the key, so the press does not
        // reach a screen underneath.
        if (button->enabled && button->VisibleInHierarchy() && button->onClick) button->onClick();
        return true;
    }
    return false;
}

}  // namespace Tamarind::Helper
