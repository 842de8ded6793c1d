#include "engine/text/Utf8.h"

#include <fmt/format.h>

#include <cstdint>
#include <cstring>

namespace engine::text {

// Runs of ASCII are skipped eight bytes at a time, and the common three-byte
// characters (most of the Chinese text) checked at once.
size_t FirstInvalidUtf8(std::string_view bytes) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        if (i + 8 <= n) {
            uint64_t word;
            std::memcpy(&word, s + i, 8);
            if ((word & 0x8080808080808080ull) == 0) {
                i += 8;
                continue;
            }
        }
        const unsigned char c = s[i];
        if (c < 0x80) {
            ++i;
            continue;
        }
        // Most of the content's text: a three-byte character with no special second-byte range.
        if (c >= 0xE1 && c <= 0xEF && c != 0xED && i + 3 <= n && (s[i + 1] & 0xC0) == 0x80 &&
            (s[i + 2] & 0xC0) == 0x80) {
            i += 3;
            continue;
        }
        size_t length = 0;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) lo = 0xA0;  // overlong
            if (c == 0xED) hi = 0x9F;  // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) lo = 0x90;  // overlong
            if (c == 0xF4) hi = 0x8F;  // above U+10FFFF
        }
        bool ok = length > 0 && i + length <= n && s[i + 1] >= lo && s[i + 1] <= hi;
        for (size_t k = 2; ok && k < length; ++k) ok = (s[i + k] & 0xC0) == 0x80;
        if (!ok) return i;
        i += length;
    }
    return std::string_view::npos;
}

bool IsValidUtf8(std::string_view bytes, std::string* error) {
    const size_t bad = FirstInvalidUtf8(bytes);
    if (bad == std::string_view::npos) return true;
    if (error) *error = fmt::format("Invalid UTF-8 at byte offset {}", bad);
    return false;
}

}  // namespace engine::text
