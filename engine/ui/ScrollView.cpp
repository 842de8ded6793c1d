/*
 * Finds how far the shown children reach past the right and bottom of the view; ScrollBy clamps
 * the scroll offset between zero and that reach.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>

namespace engine::ui {

Vec2 ScrollView::MaxScroll() const {
    const Rect view = LocalRect();
    float right = view.Right(), bottom = view.Bottom();
    for (const auto& child : children()) {
        if (!child->shown()) continue;
        // The child's rectangle in this node's coordinates, without the scroll.
        const Transform2D t = Transform2D::Translate({scroll_.x, scroll_.y}) * child->LocalTransform();
        const Rect r = child->LocalRect();
        // A rotated or mirrored child can have its furthest point at any corner, so all four are
        // tried.
        for (Vec2 corner :
             {Vec2{r.x, r.y}, Vec2{r.Right(), r.Bottom()}, Vec2{r.Right(), r.y}, Vec2{r.x, r.Bottom()}}) {
            const Vec2 p = t.Apply(corner);
            right = std::max(right, p.x);
            bottom = std::max(bottom, p.y);
        }
    }
    return {right - view.Right(), bottom - view.Bottom()};
}

void ScrollView::ScrollBy(Vec2 delta) {
    const Vec2 limit = MaxScroll();
    // The limit is never below 0, as clamp needs: 580 + 50 against a limit of 600 gives 600.
    if (horizontal) scroll_.x = std::clamp(scroll_.x + delta.x, 0.f, limit.x);
    if (vertical) scroll_.y = std::clamp(scroll_.y + delta.y, 0.f, limit.y);
}

}  // namespace engine::ui
