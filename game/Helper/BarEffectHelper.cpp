/*
 * Splits an accumulated change into equal steps that a repeating timer adds to `temp`, calling
 * `refresh` after each. When the time is up, Step stops the timer and resets the count and colour.
 */
#include "game/Helper/BarEffectHelper.h"

#include <cmath>

#include "engine/runtime/Runtime.h"
#include "engine/ui/Label.h"

namespace Tamarind::Helper {

BarEffectHelper::~BarEffectHelper() {
    engine::Runtime::Current().StopAll(this);
}

void BarEffectHelper::SetStates(States s) {
    state = s;
    textColor = s == States::increased   ? engine::ui::Color{0, 1, 0, 1}
                : s == States::decreased ? engine::ui::Color{1, 0, 0, 1}
                                         : engine::ui::Color::White();
    if (label_) label_->color = textColor;
}

void BarEffectHelper::Play() {
    auto& runtime = engine::Runtime::Current();
    // Drops a count still running, so two timers never step together.
    runtime.Cancel(repeat_);
    targetValue = effectPointer;
    if (targetValue < 0) {
        targetValue = std::fabs(targetValue);
        SetStates(States::decreased);
    } else {
        SetStates(States::increased);
    }
    // A change of -40 over 2 s at 0.1 s gives 2 per step, for 20 steps.
    increase = static_cast<float>(targetValue / time * interval);
    repeat_ = runtime.Every(this, interval, [this] { Step(); });
}

void BarEffectHelper::Step() {
    t += interval;
    // The tolerance absorbs the rounding error of repeatedly adding 0.1, which could otherwise
    // cost the last step.
    if (t <= time + 1e-9) {
        temp += increase;
        if (refresh) refresh();
        return;
    }
    engine::Runtime::Current().Cancel(repeat_);
    repeat_ = 0;
    SetStates(States::normal);
    t = 0;
    temp = 0;
    if (refresh) refresh();
}

}  // namespace Tamarind::Helper
