#pragma once

#include <string>

#include "engine/ui/Node.h"

namespace engine::ui {

// A bar filled from the left by `value` (0...1): a background, then the fill
// (an image or a colour) over the left part.
class ProgressBar : public Node {
public:
    using Node::Node;

    float value() const { return value_; }
    void SetValue(float value);

    Color backColor{0, 0, 0, 0.5f};
    Color fillColor{0.3f, 0.8f, 0.4f, 1};
    std::string backImage;
    std::string fillImage;

    const char* TypeName() const override { return "progress"; }
    void Draw(Painter& painter, const Transform2D& world, float opacity) const override;
    std::optional<float> Fill() const override { return value_; }
    void SetFill(float fill) override { SetValue(fill); }

private:
    float value_ = 0;
};

}  // namespace engine::ui
