#pragma once

#include <string>
#include <vector>

#include "engine/ui/Node.h"
#include "engine/ui/RichText.h"
#include "engine/ui/TextLayout.h"

namespace engine::ui {

// UTF-8 text with the content's colour codes, wrapped to the node's width and
// aligned inside its rectangle.
class Label : public Node {
public:
    enum class Align { Start, Center, End };

    using Node::Node;

    const std::string& text() const { return text_; }
    void SetText(std::string text);

    int fontSize = 28;
    Color color = Color::White();
    Align hAlign = Align::Start;
    Align vAlign = Align::Start;
    bool wrap = true;

    // The lines as drawn; recomputed only when text, size, width or wrapping change.
    const TextLayout& Layout(TextMeasure& measure) const;

    const char* TypeName() const override { return "label"; }
    void Draw(Painter& painter, const Transform2D& world, float opacity) const override;
    std::string DisplayText() const override { return RichText::Plain(text_); }

private:
    std::string text_;
    // Parsed when first laid out: many texts are replaced before they are ever drawn.
    mutable std::vector<RichText::Span> spans_;
    mutable uint64_t spansVersion_ = 0;
    struct Cache {
        const TextMeasure* measure = nullptr;
        uint64_t textVersion = 0;
        int fontSize = 0;
        float width = -1;
        bool wrap = false;
        TextLayout layout;
    };
    uint64_t textVersion_ = 1;
    mutable Cache cache_;
};

// Where a block of `length` starts inside `extent` for an alignment.
float AlignOffset(Label::Align align, float extent, float length);

}  // namespace engine::ui
