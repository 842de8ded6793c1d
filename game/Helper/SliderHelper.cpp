/*
 * Shows one model property as a share of another on a progress bar. Init picks the models and
 * calls Refresh, which reads both values and sets or animates the fill; Refresh calls Init itself
 * when a model is missing.
 */
#include "game/Helper/SliderHelper.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Node.h"

namespace Tamarind::Helper {

float SliderHelper::Ratio(float value, float baseValue) {
    // value ÷ 0 would be infinite or NaN, and a NaN fill poisons the tween that animates it.
    if (!(baseValue > 0)) return 0;
    const float ratio = value / baseValue;
    // 30 of 120 gives 0.25 and 150 of 100 gives 1; a negative, infinite or NaN value gives 0.
    return std::isfinite(ratio) ? std::clamp(ratio, 0.f, 1.f) : 0.f;
}

void SliderHelper::Start() {
    Helper::Start();
    if (!slider) slider = dynamic_cast<engine::ui::ProgressBar*>(node());
}

void SliderHelper::Init() {
    // Keeps Refresh from calling Init again without end while there is still no player.
    initialising_ = true;
    Start();
    std::shared_ptr<Data::Player> player = gameController ? gameController->CurrentPlayer() : nullptr;
    if (propertySource == PropertySource::Player) propertyModel = player;
    if (propertyBaseSource == PropertyBaseSource::Player) propertyBaseModel = player;
    Refresh();
    initialising_ = false;
}

void SliderHelper::Refresh() {
    if ((!propertyModel || !propertyBaseModel) && !initialising_) Init();
    if (!propertyModel || !propertyBaseModel) return;
    const auto value = static_cast<float>(Data::PropertyValueNumber(propertyModel->Item(propertyKey)));
    const auto baseValue =
        static_cast<float>(Data::PropertyValueNumber(propertyBaseModel->Item(propertyBaseKey)));
    const float ratio = Ratio(value, baseValue);
    if (!tween) {
        if (slider) slider->SetValue(ratio);
        return;
    }
    engine::ui::Node* filled = sprite ? sprite : slider;
    // Starts from the fill now on screen, so the bar moves on from there rather than from empty.
    tween->SetFrom(filled ? filled->Fill().value_or(0) : 0.f);
    tween->SetTo(ratio);
    tween->Restart();
}

}  // namespace Tamarind::Helper
