/*
 * Splits text with bracketed codes into runs of one colour. Parse asks ReadCode about each "[" and
 * keeps a stack of colours whose top applies to the text that follows; Plain joins the same runs,
 * so both agree on what is a code. Brackets that form no code stay as text.
 */
#include "engine/ui/RichText.h"

#include <algorithm>

namespace engine::ui {

namespace {
// Length of the code at the start of `rest` (0 when none) and what it does.
enum class Code { None, Open, Close, Push, Pop };
Code ReadCode(std::string_view rest, size_t& length, Color& color) {
    if (rest.starts_with("[c]")) return length = 3, Code::Open;
    if (rest.starts_with("[/c]")) return length = 4, Code::Close;
    if (rest.starts_with("[-]")) return length = 3, Code::Pop;
    // A colour code is eight bytes, as in "[ff8000]": six digits from index 1 and the closing
    // bracket at index 7.
    if (rest.size() >= 8 && rest[7] == ']') {
        if (auto c = Color::FromHex(rest.substr(1, 6))) {
            color = *c;
            return length = 8, Code::Push;
        }
    }
    return Code::None;
}
}  // namespace

std::vector<RichText::Span> RichText::Parse(std::string_view text) {
    std::vector<Span> spans;
    std::vector<Color> colors;
    std::vector<size_t> marks;  // colour stack depth at each open "[c]"
    std::string current;
    auto flush = [&] {
        if (current.empty()) return;
        std::optional<Color> color;
        if (!colors.empty()) color = colors.back();
        // Codes that leave the colour unchanged don't split a run: "a[-]b" with no colour open
        // gives one span, "ab".
        if (!spans.empty() && spans.back().color == color) {
            spans.back().text += current;
        } else {
            spans.push_back({current, color});
        }
        current.clear();
    };
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '[') {
            size_t length = 0;
            Color color;
            const Code code = ReadCode(text.substr(i), length, color);
            if (code != Code::None) {
                // Text gathered so far belongs to the colour before this code, so it is flushed
                // before the stack changes.
                flush();
                switch (code) {
                    case Code::Open:
                        marks.push_back(colors.size());
                        break;
                    case Code::Close:
                        if (!marks.empty()) {
                            // Pops inside the pair may have gone below the mark; the minimum keeps
                            // resize from adding default colours.
                            colors.resize(std::min(colors.size(), marks.back()));
                            marks.pop_back();
                        } else if (!colors.empty()) {
                            colors.pop_back();
                        }
                        break;
                    case Code::Push:
                        colors.push_back(color);
                        break;
                    case Code::Pop:
                        if (!colors.empty()) colors.pop_back();
                        break;
                    case Code::None:
                        break;
                }
                i += length;
                continue;
            }
        }
        current += text[i++];
    }
    flush();
    return spans;
}

std::string RichText::Plain(std::string_view text) {
    std::string out;
    for (const auto& span : Parse(text)) out += span.text;
    return out;
}

}  // namespace engine::ui
