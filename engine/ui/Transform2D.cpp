/*
 * Composes, inverts and takes apart affine maps held as two axis columns, (a, b) and (c, d), and a
 * translation.
 */
#include "engine/ui/Transform2D.h"

#include <cmath>
#include <numbers>

namespace engine::ui {

Transform2D Transform2D::Rotate(float degrees) {
    const double r = degrees * std::numbers::pi / 180.0;
    const float cs = static_cast<float>(std::cos(r)), sn = static_cast<float>(std::sin(r));
    return {cs, sn, -sn, cs, 0, 0};
}

Transform2D Transform2D::operator*(const Transform2D& o) const {
    return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
            b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

std::optional<Transform2D> Transform2D::Inverse() const {
    const float det = a * d - b * c;
    // A uniform scale s has the determinant s * s: 0.001 still inverts, while 1e-7 counts as
    // singular.
    if (std::fabs(det) < 1e-12f) return std::nullopt;
    const float ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
    return Transform2D{ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

Transform2D::Parts Transform2D::Decompose() const {
    Parts parts;
    parts.translation = {tx, ty};
    const float det = a * d - b * c;
    float sx = std::sqrt(a * a + b * b);
    // Dividing by sx keeps the sign of the determinant, so a mirror shows as a negative sy:
    // Scale({-2, 3}) gives sx 2 and sy -3 here and leaves as {-2, 3} at 0 degrees.
    const float sy = sx > 0 ? det / sx : std::sqrt(c * c + d * d);
    parts.degrees = static_cast<float>(std::atan2(b, a) * 180.0 / std::numbers::pi);
    if (sy < 0) {
        // Report a mirror as a negative x scale with the rotation of the y axis.
        sx = -sx;
        parts.degrees = static_cast<float>(std::atan2(-b, -a) * 180.0 / std::numbers::pi);
        parts.scale = {sx, -sy};
    } else {
        parts.scale = {sx, sy};
    }
    return parts;
}

}  // namespace engine::ui
