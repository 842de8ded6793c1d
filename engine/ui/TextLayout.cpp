/*
 * Breaks coloured spans into lines of runs that fit a width. Glyphs turns the spans into single
 * characters and marks where a line may break, Build gathers the characters between those marks
 * into words, and Builder puts each word on the current line or closes that line first. Words and
 * open lines hold pointers into the one glyph list made by Build, so that list must not change
 * until the lines are taken.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>

#include "engine/ui/Utf8.h"

namespace engine::ui {

namespace {

bool IsWide(char32_t c) {
    return (c >= 0x2E80 && c <= 0x9FFF) || (c >= 0xAC00 && c <= 0xD7AF) || (c >= 0xF900 && c <= 0xFAFF) ||
           (c >= 0xFF00 && c <= 0xFFEF) || (c >= 0x20000 && c <= 0x2FFFF);
}
bool IsSpace(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0x3000;
}
// No line may start with these...
bool IsClosing(char32_t c) {
    static constexpr std::u32string_view kClosing = U"，。、；：？！）」』》〉】〕…—·,.;:?!)]}%";
    return kClosing.find(c) != std::u32string_view::npos;
}
// ...and none may end with these.
bool IsOpening(char32_t c) {
    static constexpr std::u32string_view kOpening = U"（「『《〈【〔([{";
    return kOpening.find(c) != std::u32string_view::npos;
}

// One character with its colour and whether a line may break before it.
struct Glyph {
    std::string text;
    std::optional<Color> color;
    char32_t code = 0;
    bool breakBefore = false;
};

// previous is carried from span to span, so a colour change inside a word makes no break.
std::vector<Glyph> Glyphs(const std::vector<RichText::Span>& spans) {
    std::vector<Glyph> glyphs;
    char32_t previous = 0;
    for (const auto& span : spans) {
        for (size_t pos = 0; pos < span.text.size();) {
            const size_t start = pos;
            const char32_t c = Utf8::Next(span.text, pos);
            Glyph g{span.text.substr(start, pos - start), span.color, c, false};
            if (previous != 0 && previous != U'\n' && c != U'\n') {
                // A space stays with the word before it, and the next word may start a line. In
                // "你好，a" a break may come before 好 and before a, but not before the comma.
                const bool boundary = IsSpace(previous) || IsWide(previous) || IsWide(c);
                g.breakBefore = boundary && !IsSpace(c) && !IsClosing(c) && !IsOpening(previous);
            }
            glyphs.push_back(std::move(g));
            previous = c;
        }
    }
    return glyphs;
}

class Builder {
public:
    Builder(TextMeasure& measure, int size, float maxWidth)
        : measure_(measure), size_(size), maxWidth_(maxWidth) {}

    // With a maximum of 100, a word 40 wide on a line already 70 wide closes that line and starts
    // the next.
    void Place(const std::vector<const Glyph*>& word) {
        const float width = Measure(word);
        if (maxWidth_ > 0 && !line_.empty() && lineWidth_ + width > maxWidth_) Break();
        // A single character is not split further, which ends the recursion; one wider than the
        // line is placed as it is.
        if (maxWidth_ > 0 && line_.empty() && width > maxWidth_ && word.size() > 1) {
            // Too wide for any line: break between its characters.
            for (const Glyph* g : word) Place({g});
            return;
        }
        std::vector<const Glyph*> placed;
        for (const Glyph* g : word) {
            if (line_.empty() && placed.empty() && IsSpace(g->code))
                continue;  // no leading spaces after a wrap
            placed.push_back(g);
        }
        // Measured again only when leading spaces were dropped.
        lineWidth_ += placed.size() == word.size() ? width : Measure(placed);
        line_.insert(line_.end(), placed.begin(), placed.end());
    }

    // Adds a line even when nothing was placed, so an empty text gives one line and a blank line
    // keeps its height.
    void Break() {
        while (!line_.empty() && IsSpace(line_.back()->code)) line_.pop_back();
        TextLayout::Line line;
        for (const Glyph* g : line_) {
            if (line.runs.empty() || line.runs.back().color != g->color) {
                line.runs.push_back({"", g->color, 0, 0});
            }
            line.runs.back().text += g->text;
        }
        float x = 0;
        for (auto& run : line.runs) {
            run.x = x;
            run.width = measure_.Width(run.text, size_);
            x += run.width;
        }
        // lineWidth_ may still count the trailing spaces just dropped, so the line's width comes
        // from its runs.
        line.width = x;
        lines_.push_back(std::move(line));
        line_.clear();
        lineWidth_ = 0;
    }

    std::vector<TextLayout::Line> Take() { return std::move(lines_); }

private:
    float Measure(const std::vector<const Glyph*>& glyphs) {
        std::string text;
        for (const Glyph* g : glyphs) text += g->text;
        return text.empty() ? 0.f : measure_.Width(text, size_);
    }

    TextMeasure& measure_;
    int size_;
    float maxWidth_;
    std::vector<const Glyph*> line_;
    float lineWidth_ = 0;
    std::vector<TextLayout::Line> lines_;
};

}  // namespace

float TextLayout::Width() const {
    float w = 0;
    for (const auto& line : lines) w = std::max(w, line.width);
    return w;
}

TextLayout TextLayout::Build(const std::vector<RichText::Span>& spans, TextMeasure& measure, int pixelSize,
                             float maxWidth, bool wrap) {
    TextLayout layout;
    layout.lineHeight = measure.LineHeight(pixelSize);
    const auto glyphs = Glyphs(spans);
    // A width of 0 turns off the checks in Place, so only newlines break.
    Builder builder(measure, pixelSize, wrap ? maxWidth : 0);
    std::vector<const Glyph*> word;
    for (const Glyph& g : glyphs) {
        if (g.code == U'\n') {
            builder.Place(word);
            word.clear();
            builder.Break();
            continue;
        }
        if (g.breakBefore && !word.empty()) {
            builder.Place(word);
            word.clear();
        }
        word.push_back(&g);
    }
    // The last word has no newline behind it; a text that ends in one gets an empty last line.
    builder.Place(word);
    builder.Break();
    layout.lines = builder.Take();
    return layout;
}

}  // namespace engine::ui
