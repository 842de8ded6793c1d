#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/ui/Color.h"
#include "engine/ui/RichText.h"
#include "engine/ui/TextMeasure.h"

namespace engine::ui {

// A text broken into lines of coloured runs. Lines break at spaces, between
// CJK characters (never before closing or after opening punctuation) and at
// "\n"; a word wider than the line breaks between its characters.
struct TextLayout {
    struct Run {
        std::string text;
        std::optional<Color> color;
        float x = 0;  // from the line's start
        float width = 0;
    };
    struct Line {
        std::vector<Run> runs;
        float width = 0;
    };

    std::vector<Line> lines;
    float lineHeight = 0;

    float Height() const { return lineHeight * static_cast<float>(lines.size()); }
    float Width() const;

    // maxWidth <= 0 or !wrap: lines break only at "\n".
    static TextLayout Build(const std::vector<RichText::Span>& spans, TextMeasure& measure, int pixelSize,
                            float maxWidth, bool wrap);
};

}  // namespace engine::ui
