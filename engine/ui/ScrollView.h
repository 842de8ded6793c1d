#pragma once

#include "engine/ui/Node.h"

namespace engine::ui {

// Clips its children to its rectangle and scrolls them (vertically by
// default) by dragging or the wheel, within the extent of its content.
class ScrollView : public Node {
public:
    using Node::Node;

    bool horizontal = false;
    bool vertical = true;

    Vec2 scroll() const { return scroll_; }
    void ScrollBy(Vec2 delta);
    // Back to the start of the content.
    void ResetPosition() { scroll_ = {}; }
    // How far the content reaches past the view (0 when it fits).
    Vec2 MaxScroll() const;

    const char* TypeName() const override { return "scroll"; }
    Vec2 ChildOffset() const override { return {-scroll_.x, -scroll_.y}; }
    std::optional<Rect> ChildClip() const override { return WorldBounds(); }
    bool CatchesInput() const override { return true; }

private:
    Vec2 scroll_;
};

}  // namespace engine::ui
