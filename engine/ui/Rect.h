/*
 * Plain rectangle arithmetic, with right and bottom edges derived from corner and extent.
 */
#pragma once

#include <algorithm>

#include "engine/ui/Vec2.h"

namespace engine::ui {

// An axis-aligned rectangle: top-left corner and extent.
struct Rect {
    float x = 0;
    float y = 0;
    float w = 0;
    float h = 0;

    float Right() const { return x + w; }
    float Bottom() const { return y + h; }
    Vec2 Center() const { return {x + w * 0.5f, y + h * 0.5f}; }
    // Right and bottom edges are excluded, so a zero-sized rectangle contains no point.
    bool Contains(Vec2 p) const { return p.x >= x && p.y >= y && p.x < x + w && p.y < y + h; }
    Rect Intersect(const Rect& o) const {
        const float l = std::max(x, o.x), t = std::max(y, o.y);
        const float r = std::min(Right(), o.Right()), b = std::min(Bottom(), o.Bottom());
        // Without overlap the extent is zero, not negative: spans 0 to 10 and 20 to 30 give 10 -
        // 20, raised to 0.
        return {l, t, std::max(0.f, r - l), std::max(0.f, b - t)};
    }
    friend bool operator==(const Rect& a, const Rect& b) {
        return a.x == b.x && a.y == b.y && a.w == b.w && a.h == b.h;
    }
};

}  // namespace engine::ui
