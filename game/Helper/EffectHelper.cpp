/*
 * Shows the changes of a level icon through its image, halo and tweens. SetIconSprite and
 * PlayEffect update the kept fields at once and leave the later work, swapping the picture or
 * rewinding the tweens, to calls scheduled with Runtime. AttachView supplies the nodes to draw on;
 * until it has run, the same methods only keep the fields up to date.
 */
#include "game/Helper/EffectHelper.h"

#include "engine/runtime/Runtime.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"

namespace Tamarind::Helper {

namespace {
constexpr double kIconAnimation = 0.3;
constexpr engine::ui::Color kGreen{0, 1, 0, 1};
constexpr engine::ui::Color kRed{1, 0, 0, 1};
constexpr engine::ui::Color kYellow{1, 1, 0, 1};
}  // namespace

EffectHelper::~EffectHelper() {
    engine::Runtime::Current().StopAll(this);
}

void EffectHelper::AttachView(engine::ui::Node* node) {
    icon = node;
    if (!icon) return;
    image_ = icon->FindAs<engine::ui::Sprite>("Image");
    halo_ = icon->FindAs<engine::ui::Sprite>("Halo");
    text_ = icon->FindAs<engine::ui::Label>("Text");
    if (auto* change = icon->Find("Change")) change_ = engine::ui::TweenGroup(change->TweensInTree());
    iconTween_ = image_ ? image_->FindTween("icon") : nullptr;
    // A picture set in the layout replaces the name built from the key, so later levels are
    // derived from what is on screen.
    if (image_ && !image_->image.empty()) imageName = image_->image;
}

double EffectHelper::IconAnimationTime() const {
    return iconTween_ ? iconTween_->TotalTime() : kIconAnimation;
}

void EffectHelper::SetStates(States s) {
    state = s;
    switch (s) {
        case States::increased:
            haloColor = kGreen;
            if (text_) text_->color = kGreen;
            break;
        case States::decreased:
            haloColor = kRed;
            if (text_) text_->color = kRed;
            break;
        case States::normal:
            haloColor = kYellow;
            break;
    }
    if (halo_) halo_->color = haloColor;
}

double EffectHelper::PlayEffect(float effectPointer) {
    SetStates(effectPointer > 0 ? States::increased : effectPointer < 0 ? States::decreased : States::normal);
    change_.PlayForward();
    const double longest = change_.Longest();
    engine::Runtime::Current().After(this, longest, [this] {
        change_.ResetToBeginning();
        if (iconTween_) iconTween_->ResetToBeginning();
    });
    return longest;
}

bool EffectHelper::SetIconSprite(int val, const std::function<void()>& showNotice) {
    // The last character of the name gives way to the new level: "mood2" with val 3 becomes
    // "mood3".
    const std::string name =
        (imageName.empty() ? std::string() : imageName.substr(0, imageName.size() - 1)) + std::to_string(val);
    if (name == imageName) return false;
    if (iconTween_) iconTween_->Restart(true);
    if (showNotice) showNotice();
    // Stored before the delayed swap, so a second call for the same level in the meantime returns
    // false.
    imageName = name;
    // The picture changes halfway through the icon animation, 0.15 seconds in when there is no
    // icon tween.
    engine::Runtime::Current().After(this, IconAnimationTime() / 2, [this, name] {
        if (image_) image_->image = name;
    });
    return true;
}

void EffectHelper::SetLongTerm(bool on) {
    haloColor = kYellow;
    haloOpacity = on ? 1.0f : 0.0f;
    if (halo_) {
        halo_->color = kYellow;
        halo_->opacity = haloOpacity;
    }
}

}  // namespace Tamarind::Helper
