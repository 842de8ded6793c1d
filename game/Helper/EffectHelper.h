#pragma once

#include <functional>
#include <string>

#include "engine/ui/Color.h"
#include "engine/ui/TweenGroup.h"

namespace engine::ui {
class Label;
class Node;
class Sprite;
}  // namespace engine::ui

namespace Tamarind::Helper {

// One status icon of the day screen: an image whose name ends with its level
// digit, a halo that flashes the direction of a change, and the change and
// icon animations. The image name is kept here too, so levels work without a
// view.
class EffectHelper {
public:
    enum class States { increased = 0, decreased = 1, normal = 2 };

    explicit EffectHelper(std::string key) : key(std::move(key)), imageName(this->key + "1") {}
    // Its pending image switches and resets refer to it.
    ~EffectHelper();
    EffectHelper(const EffectHelper&) = delete;
    EffectHelper& operator=(const EffectHelper&) = delete;
    // The icon's node: "Image" (sprite), "Halo" (sprite), "Text" (label);
    // tweens under "Change" are the change animations, the tween named "icon"
    // on the image is the icon animation.
    void AttachView(engine::ui::Node* icon);

    // Plays the change effect for a change's sign; answers the longest change animation.
    double PlayEffect(float effectPointer);
    // Switches the image to level `val`; false when it already shows it.
    // `showNotice` runs first when the image changes.
    bool SetIconSprite(int val, const std::function<void()>& showNotice);
    void SetStates(States s);
    void SetPointer(float val) { pointer = val; }
    // Long-term marker: a yellow halo while a "days full" counter runs.
    void SetLongTerm(bool on);
    // Seconds of the icon animation (0.3 without a view).
    double IconAnimationTime() const;

    std::string key;
    std::string imageName;
    States state = States::normal;
    float pointer = 0;
    engine::ui::Color haloColor = engine::ui::Color::Clear();
    float haloOpacity = 0;
    engine::ui::Node* icon = nullptr;

private:
    engine::ui::Sprite* image_ = nullptr;
    engine::ui::Sprite* halo_ = nullptr;
    engine::ui::Label* text_ = nullptr;
    engine::ui::TweenGroup change_;
    engine::ui::Tween* iconTween_ = nullptr;
};

}  // namespace Tamarind::Helper
