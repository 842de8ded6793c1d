#include "engine/text/Utf8.h"

#include <fmt/format.h>

namespace engine::text {

bool IsValidUtf8(std::string_view bytes, std::string* error) {
    const auto* s = reinterpret_cast<const unsigned char*>(bytes.data());
    const size_t n = bytes.size();
    size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        size_t length;
        unsigned char lo = 0x80, hi = 0xBF;  // allowed range of the second byte
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            length = 2;
        } else if (c >= 0xE0 && c <= 0xEF) {
            length = 3;
            if (c == 0xE0) lo = 0xA0;  // overlong
            if (c == 0xED) hi = 0x9F;  // surrogates
        } else if (c >= 0xF0 && c <= 0xF4) {
            length = 4;
            if (c == 0xF0) lo = 0x90;  // overlong
            if (c == 0xF4) hi = 0x8F;  // above U+10FFFF
        } else {
            length = 0;
        }
        bool ok = length > 0 && i + length <= n && s[i + 1] >= lo && s[i + 1] <= hi;
        for (size_t k = 2; ok && k < length; ++k) ok = (s[i + k] & 0xC0) == 0x80;
        if (!ok) {
            if (error) *error = fmt::format("Invalid UTF-8 at byte offset {}", i);
            return false;
        }
        i += length;
    }
    return true;
}

}  // namespace engine::text
