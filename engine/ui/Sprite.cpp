/*
 * Draws the left part of an image, cut by the fill fraction, in the sprite's colour times its tint
 * and opacity.
 */
#include "engine/ui/Sprite.h"

#include <algorithm>

#include "engine/ui/Painter.h"

namespace engine::ui {

void Sprite::SetFill(float value) {
    fill = std::clamp(value, 0.f, 1.f);
}

void Sprite::Draw(Painter& painter, const Transform2D& world, float opacity) const {
    if (image.empty() || fill <= 0) return;
    Rect r = LocalRect();
    // The rectangle and the source are cut by the same fraction, so the image is not squeezed: at
    // fill 0.25 a sprite 200 wide draws the left quarter 50 wide. fill can be set without SetFill,
    // so the upper bound is applied again.
    r.w *= std::min(fill, 1.f);
    Color c = color * tint;
    c.a *= opacity;
    ImageOptions options;
    options.flipX = flipX;
    options.flipY = flipY;
    options.quarterTurns = quarterTurns;
    options.source = {0, 0, std::min(fill, 1.f), 1};
    painter.DrawImage(image, world, r, c, options);
}

}  // namespace engine::ui
