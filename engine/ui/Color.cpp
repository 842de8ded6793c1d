/*
 * Converts colours between hex text and float channels, mapping 0...255 onto 0...1.
 */
#include "engine/ui/Color.h"

#include <algorithm>
#include <cmath>

#include <fmt/format.h>

namespace engine::ui {

namespace {
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}
// Clamped first, so a channel outside 0...1 still prints as two digits. 0.5 becomes 127.5, rounds
// to 128 and prints as "80".
int Channel(float v) {
    return static_cast<int>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}
}  // namespace

std::optional<Color> Color::FromHex(std::string_view text) {
    if (!text.empty() && text.front() == '#') text.remove_prefix(1);
    if (text.size() != 6 && text.size() != 8) return std::nullopt;
    // Alpha starts at 1 and keeps that value when the text has only six digits.
    float channels[4] = {1, 1, 1, 1};
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = HexDigit(text[i]), lo = HexDigit(text[i + 1]);
        if (hi < 0 || lo < 0) return std::nullopt;
        channels[i / 2] = static_cast<float>(hi * 16 + lo) / 255.f;
    }
    return Color{channels[0], channels[1], channels[2], channels[3]};
}

std::string Color::ToHex() const {
    return fmt::format("#{:02x}{:02x}{:02x}{:02x}", Channel(r), Channel(g), Channel(b), Channel(a));
}

}  // namespace engine::ui
