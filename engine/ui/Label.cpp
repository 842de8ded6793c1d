/*
 * Keeps a text, lays it out on demand and draws it run by run. SetText raises textVersion_ on a
 * real change; Layout compares that version and the other inputs with its cache and rebuilds what
 * is stale. Draw takes the lines from Layout and places the block vertically and each line
 * horizontally through AlignOffset.
 */
#include "engine/ui/Label.h"

#include "engine/ui/Painter.h"
#include "engine/ui/Utf8.h"

namespace engine::ui {

// A length larger than the extent gives a negative offset: 140 centred in 100 starts at -20, so it
// overhangs both sides equally.
float AlignOffset(Label::Align align, float extent, float length) {
    switch (align) {
        case Label::Align::Center:
            return (extent - length) * 0.5f;
        case Label::Align::End:
            return extent - length;
        case Label::Align::Start:
            break;
    }
    return 0;
}

void Label::SetText(std::string text) {
    // Content texts come from datasets: keep them valid UTF-8 for the font engine.
    if (!Utf8::IsValid(text)) text = Utf8::Sanitize(text);
    if (text == text_) return;
    text_ = std::move(text);
    ++textVersion_;
}

const TextLayout& Label::Layout(TextMeasure& measure) const {
    const float width = ResolvedSize().x;
    if (cache_.measure != &measure || cache_.textVersion != textVersion_ || cache_.fontSize != fontSize ||
        cache_.width != width || cache_.wrap != wrap) {
        // Parsing depends on the text alone, so a new width or font size rebuilds the lines from
        // the spans already parsed.
        if (spansVersion_ != textVersion_) {
            spans_ = RichText::Parse(text_);
            spansVersion_ = textVersion_;
        }
        cache_.layout = TextLayout::Build(spans_, measure, fontSize, width, wrap);
        cache_.measure = &measure;
        cache_.textVersion = textVersion_;
        cache_.fontSize = fontSize;
        cache_.width = width;
        cache_.wrap = wrap;
    }
    return cache_.layout;
}

void Label::Draw(Painter& painter, const Transform2D& world, float opacity) const {
    if (text_.empty()) return;
    TextMeasure* measure = painter.Measure();
    if (!measure) return;
    const TextLayout& layout = Layout(*measure);
    const Rect box = LocalRect();
    float y = box.y + AlignOffset(vAlign, box.h, layout.Height());
    for (const auto& line : layout.lines) {
        const float x = box.x + AlignOffset(hAlign, box.w, line.width);
        for (const auto& run : line.runs) {
            Color c = (run.color ? *run.color : color) * tint;
            c.a *= opacity;
            painter.DrawText(run.text, fontSize, world, {x + run.x, y}, c);
        }
        y += layout.lineHeight;
    }
}

}  // namespace engine::ui
