#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace engine::ui {

// The few UTF-8 steps text entry and line breaking need.
class Utf8 {
public:
    // Decodes the code point at `pos` and moves `pos` past it. A malformed or
    // truncated sequence reads as U+FFFD and advances one byte, so a bad byte
    // never stalls or overruns a loop.
    static char32_t Next(std::string_view text, size_t& pos);
    static void Append(std::string& out, char32_t codePoint);
    static size_t Length(std::string_view text);
    // Removes the last code point; false when the text is empty.
    static bool PopBack(std::string& text);
    // Whether the text holds no malformed sequence (what Sanitize would change).
    static bool IsValid(std::string_view text);
    // The text with every malformed sequence replaced by U+FFFD.
    static std::string Sanitize(std::string_view text);
    // The first `count` code points.
    static std::string Prefix(std::string_view text, size_t count);
};

}  // namespace engine::ui
