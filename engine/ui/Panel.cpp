/*
 * Paints one background rectangle, through a free function that ProgressBar also calls.
 */
#include "engine/ui/Panel.h"

#include "engine/ui/Painter.h"

namespace engine::ui {

void DrawBackground(Painter& painter, const Node& node, const Transform2D& world, float opacity,
                    const std::string& image, Color color) {
    Color c = color * node.tint;
    c.a *= opacity;
    // Only the colour fill is skipped at zero alpha; a named image still reaches the painter.
    if (!image.empty()) {
        painter.DrawImage(image, world, node.LocalRect(), c, {});
    } else if (c.a > 0) {
        painter.FillRect(world, node.LocalRect(), c);
    }
}

void Panel::Draw(Painter& painter, const Transform2D& world, float opacity) const {
    DrawBackground(painter, *this, world, opacity, image, color);
}

}  // namespace engine::ui
