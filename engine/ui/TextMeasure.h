#pragma once

#include <string_view>

namespace engine::ui {

// Measures text in the font the renderer draws with, so labels can wrap and
// align without knowing how glyphs are made.
class TextMeasure {
public:
    virtual ~TextMeasure() = default;
    // Advance width of a UTF-8 text at a pixel size.
    virtual float Width(std::string_view text, int pixelSize) = 0;
    // Distance between two baselines at a pixel size.
    virtual float LineHeight(int pixelSize) = 0;
};

}  // namespace engine::ui
