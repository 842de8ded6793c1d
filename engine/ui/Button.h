#pragma once

#include <functional>
#include <string>

#include "engine/ui/Label.h"
#include "engine/ui/Node.h"

namespace engine::ui {

// A tappable node. A tap on an enabled button plays its sound (through the
// stage's sound hook) and runs `onClick`; a disabled one takes the tap and
// does nothing, so nothing under it reacts either.
class Button : public Node {
public:
    using Node::Node;

    std::string image;
    Color color = Color::Clear();
    bool enabled = true;
    std::string sound = "confirm";  // cue name for the sound hook; empty: silent
    std::function<void()> onClick;

    // The caption: the child label named "Caption", when there is one.
    Label* Caption() const;

    const char* TypeName() const override { return "button"; }
    void Draw(Painter& painter, const Transform2D& world, float opacity) const override;
    bool CatchesInput() const override { return true; }
    void OnTap(Stage& stage) override;
    std::string DisplayText() const override;
    std::optional<bool> Enabled() const override { return enabled; }
};

}  // namespace engine::ui
