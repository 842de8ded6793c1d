#include "engine/ui/ProgressBar.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Painter.h"
#include "engine/ui/Panel.h"

namespace engine::ui {

void ProgressBar::SetValue(float value) {
    // A ratio of two record values may be NaN or infinite (0 / 0, x / 0): show it empty or full.
    if (std::isnan(value)) value = 0;
    value_ = std::clamp(value, 0.f, 1.f);
}

void ProgressBar::Draw(Painter& painter, const Transform2D& world, float opacity) const {
    DrawBackground(painter, *this, world, opacity, backImage, backColor);
    if (value_ <= 0) return;
    Rect r = LocalRect();
    r.w *= value_;
    Color c = fillColor * tint;
    c.a *= opacity;
    if (!fillImage.empty()) {
        ImageOptions options;
        options.source = {0, 0, value_, 1};
        painter.DrawImage(fillImage, world, r, c, options);
    } else if (c.a > 0) {
        painter.FillRect(world, r, c);
    }
}

}  // namespace engine::ui
