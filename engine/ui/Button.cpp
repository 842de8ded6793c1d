#include "engine/ui/Button.h"

#include "engine/ui/Panel.h"
#include "engine/ui/Stage.h"

namespace engine::ui {

Label* Button::Caption() const {
    return dynamic_cast<Label*>(Child("Caption"));
}

void Button::Draw(Painter& painter, const Transform2D& world, float opacity) const {
    // Disabled buttons show dimmed, so a player sees why a tap does nothing.
    const Color shade = enabled ? Color::White() : Color{0.55f, 0.55f, 0.55f, 1};
    DrawBackground(painter, *this, world, opacity, image, color * shade);
}

void Button::OnTap(Stage& stage) {
    if (!enabled) return;
    if (!sound.empty()) stage.onButtonSound.Emit(sound);
    if (auto click = onClick) click();  // a copy: the handler may replace onClick
}

std::string Button::DisplayText() const {
    const Label* caption = Caption();
    return caption ? caption->DisplayText() : std::string();
}

}  // namespace engine::ui
