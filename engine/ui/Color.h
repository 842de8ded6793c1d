#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine::ui {

// A colour with straight (not premultiplied) alpha, each channel 0...1.
struct Color {
    float r = 1;
    float g = 1;
    float b = 1;
    float a = 1;

    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }

    // "rrggbb" or "rrggbbaa", with or without a leading '#'.
    static std::optional<Color> FromHex(std::string_view text);
    std::string ToHex() const;

    Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    friend Color operator*(const Color& x, const Color& y) {
        return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
    }
    friend bool operator==(const Color& x, const Color& y) {
        return x.r == y.r && x.g == y.g && x.b == y.b && x.a == y.a;
    }
};

}  // namespace engine::ui
