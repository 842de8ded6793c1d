#pragma once

#include <optional>

#include "engine/ui/Vec2.h"

namespace engine::ui {

// An affine map of the plane: p' = (a·x + c·y + tx, b·x + d·y + ty).
// Node transforms compose translation, rotation and scale, so a world
// transform decomposes back into those for the renderer.
struct Transform2D {
    float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

    static Transform2D Translate(Vec2 t) { return {1, 0, 0, 1, t.x, t.y}; }
    // Clockwise on screen, because y grows downwards.
    static Transform2D Rotate(float degrees);
    static Transform2D Scale(Vec2 s) { return {s.x, 0, 0, s.y, 0, 0}; }

    // (this * o)(p) = this(o(p)).
    Transform2D operator*(const Transform2D& o) const;
    Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    // Nothing when the map is singular (a node scaled to zero).
    std::optional<Transform2D> Inverse() const;

    struct Parts {
        Vec2 translation;
        float degrees = 0;
        Vec2 scale{1, 1};  // scale.x < 0 means mirrored
    };
    // Translation, rotation and scale of a map made of those (no shear).
    Parts Decompose() const;
};

}  // namespace engine::ui
