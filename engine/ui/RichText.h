#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/ui/Color.h"

namespace engine::ui {

// The colour codes of content texts: "[c][rrggbb]text[/c]" colours a span.
// "[rrggbb]" starts a colour, "[-]" ends the latest one and "[/c]" ends every
// colour started since its "[c]". Anything else in brackets is literal text,
// so a stray "[" in a content text shows as written.
class RichText {
public:
    struct Span {
        std::string text;
        std::optional<Color> color;  // none: the label's own colour
    };

    static std::vector<Span> Parse(std::string_view text);
    // The text as the player reads it, codes removed.
    static std::string Plain(std::string_view text);
};

}  // namespace engine::ui
