/*
 * Edits and draws one line of text held in text_. SetText, Insert and SetComposition filter
 * incoming text through Printable; Insert and Backspace then tell onChanged, while SetText stays
 * silent. Draw shows the committed text followed by the composition, or the placeholder when both
 * are empty, and adds a caret while focused.
 */
#include "engine/ui/InputField.h"

#include "engine/ui/Painter.h"
#include "engine/ui/Stage.h"
#include "engine/ui/Utf8.h"

namespace engine::ui {

namespace {
constexpr float kPadding = 12;

std::string Printable(std::string_view typed) {
    std::string clean;
    const std::string valid = Utf8::Sanitize(typed);
    for (size_t pos = 0; pos < valid.size();) {
        const char32_t c = Utf8::Next(valid, pos);
        if (c < 0x20 || c == 0x7F) continue;  // one line: no newlines, tabs or other controls
        Utf8::Append(clean, c);
    }
    return clean;
}
}  // namespace

void InputField::SetText(std::string_view text) {
    text_ = Printable(text);
    if (maxLength > 0 && Utf8::Length(text_) > maxLength) text_ = Utf8::Prefix(text_, maxLength);
}

void InputField::Insert(std::string_view typed) {
    std::string add = Printable(typed);
    if (maxLength > 0) {
        const size_t have = Utf8::Length(text_);
        // maxLength can be lowered below the present length, so this test must come before the
        // subtraction, which would otherwise wrap around to a huge size_t.
        if (have >= maxLength) return;
        add = Utf8::Prefix(add, maxLength - have);
    }
    if (add.empty()) return;
    text_ += add;
    // The call goes through a copy, so a callback that replaces or clears onChanged does not
    // destroy the function while it runs.
    if (auto changed = onChanged) changed(text_);
}

void InputField::Backspace() {
    if (!Utf8::PopBack(text_)) return;
    if (auto changed = onChanged) changed(text_);
}

void InputField::Submit() {
    if (auto submit = onSubmit) submit(text_);
}

void InputField::SetComposition(std::string_view composition) {
    composition_ = Printable(composition);
}

void InputField::OnTap(Stage& stage) {
    stage.Focus(this);
}

void InputField::Draw(Painter& painter, const Transform2D& world, float opacity) const {
    const Rect box = LocalRect();
    Color back = backColor * tint;
    back.a *= opacity;
    if (back.a > 0) painter.FillRect(world, box, back);
    TextMeasure* measure = painter.Measure();
    if (!measure) return;

    // Typed text is shown as typed: colour codes are content markup, not the player's.
    const bool empty = text_.empty() && composition_.empty();
    const std::string shown = empty ? placeholder : text_ + composition_;
    const float textWidth = shown.empty() ? 0 : measure->Width(shown, fontSize);
    const float lineHeight = measure->LineHeight(fontSize);
    const float room = box.w - 2 * kPadding;
    // Keep the end of a long text (where typing happens) in view.
    const float shift = (!empty && textWidth > room) ? textWidth - room : 0;
    const float x = box.x + kPadding - shift;
    const float y = box.y + (box.h - lineHeight) * 0.5f;

    // Shifted text can start left of the box, so it must be clipped; nothing between here and
    // PopClip may return early.
    painter.PushClip(WorldBounds());
    if (!shown.empty()) {
        Color c = (empty ? placeholderColor : textColor) * tint;
        c.a *= opacity;
        painter.DrawText(shown, fontSize, world, {x, y}, c);
    }
    if (focused_) {
        const float caretX = x + (empty ? 0 : textWidth) + 1;
        Color caret = textColor * tint;
        caret.a *= opacity;
        painter.FillRect(world, {caretX, y, 2, lineHeight}, caret);
    }
    painter.PopClip();
}

}  // namespace engine::ui
