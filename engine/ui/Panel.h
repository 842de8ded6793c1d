#pragma once

#include <string>

#include "engine/ui/Node.h"

namespace engine::ui {

// A rectangle of colour or an image behind its children. With `blocksInput`
// it is an input mask: taps on it stop there.
class Panel : public Node {
public:
    using Node::Node;

    Color color = Color::Clear();
    std::string image;

    const char* TypeName() const override { return "panel"; }
    void Draw(Painter& painter, const Transform2D& world, float opacity) const override;
};

// Draws a node's background: the image when named, else the colour when not clear.
void DrawBackground(Painter& painter, const Node& node, const Transform2D& world, float opacity,
                    const std::string& image, Color color);

}  // namespace engine::ui
