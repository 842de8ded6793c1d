#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "engine/ui/Node.h"

namespace engine::ui {

// One line of UTF-8 text entry. A tap focuses it; the stage then asks the
// platform for text input (so an input method can compose), and typed text,
// compositions, backspace and enter arrive through the stage.
class InputField : public Node {
public:
    using Node::Node;

    const std::string& text() const { return text_; }
    // Replaces the text (cut to maxLength; no callback).
    void SetText(std::string_view text);
    // Typed text: control characters dropped, cut at maxLength. Calls onChanged when it changed.
    void Insert(std::string_view typed);
    void Backspace();
    void Submit();
    // What an input method is composing (shown after the text, not yet part of it).
    void SetComposition(std::string_view composition);
    const std::string& composition() const { return composition_; }
    bool focused() const { return focused_; }

    std::string placeholder;
    size_t maxLength = 0;  // in characters; 0: no limit
    int fontSize = 28;
    Color textColor = Color::White();
    Color placeholderColor{1, 1, 1, 0.45f};
    Color backColor{0, 0, 0, 0.35f};
    std::function<void(const std::string&)> onChanged;
    std::function<void(const std::string&)> onSubmit;

    const char* TypeName() const override { return "input"; }
    void Draw(Painter& painter, const Transform2D& world, float opacity) const override;
    bool CatchesInput() const override { return true; }
    void OnTap(Stage& stage) override;
    std::string DisplayText() const override { return text_; }

private:
    friend class Stage;
    void SetFocused(bool focused) {
        focused_ = focused;
        if (!focused) composition_.clear();
    }

    std::string text_;
    std::string composition_;
    bool focused_ = false;
};

}  // namespace engine::ui
