#pragma once

#include <string>

#include "engine/ui/Node.h"

namespace engine::ui {

// An image by name ("demo/star" is assets/art/demo/star.svg or .png), drawn
// stretched over the node's rectangle. `fill` shows only its left part, for
// filled bars and counters.
class Sprite : public Node {
public:
    using Node::Node;

    std::string image;
    Color color = Color::White();
    bool flipX = false;
    bool flipY = false;
    int quarterTurns = 0;
    float fill = 1;

    const char* TypeName() const override { return "sprite"; }
    void Draw(Painter& painter, const Transform2D& world, float opacity) const override;
    std::optional<float> Fill() const override { return fill; }
    void SetFill(float value) override;
};

}  // namespace engine::ui
