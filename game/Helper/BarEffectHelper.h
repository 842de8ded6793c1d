#pragma once

#include <cstdint>
#include <functional>

#include "engine/ui/Color.h"

namespace engine::ui {
class Label;
}

namespace Tamarind::Helper {

// Counts a bar's accumulated change up on its label over `time` seconds, in
// green for a gain and red for a loss, then turns the label white again.
class BarEffectHelper {
public:
    enum class States { increased = 0, decreased = 1, normal = 2 };

    BarEffectHelper() = default;
    ~BarEffectHelper();
    BarEffectHelper(const BarEffectHelper&) = delete;
    BarEffectHelper& operator=(const BarEffectHelper&) = delete;

    void AttachView(engine::ui::Label* label) { label_ = label; }
    void SetPointer(float val) { effectPointer += val; }
    void Play();
    void SetStates(States s);

    float effectPointer = 0;
    float targetValue = 0;
    float temp = 0;
    double interval = 0.1;
    double time = 2;
    double t = 0;
    float increase = 0;
    States state = States::normal;
    engine::ui::Color textColor = engine::ui::Color::White();
    // Refreshes the bar and its label while counting.
    std::function<void()> refresh;

private:
    void Step();
    engine::ui::Label* label_ = nullptr;
    uint64_t repeat_ = 0;
};

}  // namespace Tamarind::Helper
