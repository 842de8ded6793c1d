#include "engine/text/Utf8.h"

#include "engine/text/Utf8Check16.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#if defined(__x86_64__)
#include <tmmintrin.h>
#endif

namespace engine::text {

namespace {

// Runs of ASCII are skipped eight bytes at a time, and the common three-byte
// characters (most of the Chinese text) checked at once.
size_t FirstInvalidUtf8Bytewise(std::string_view bytes) {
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

#if defined(__x86_64__)
// The check of well-formed text 16 bytes at a time (Utf8Check16).
class Utf8Blocks {
public:
    [[gnu::target("ssse3")]] bool WellFormed(std::string_view bytes) {
        const char* p = bytes.data();
        size_t left = bytes.size();
        for (; left >= 16; p += 16, left -= 16) {
            const __m128i input = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            if (check_.AsciiAfterAscii(input))
                check_.Skip(input);
            else
                check_.Check(input);
        }
        // The rest, then a block of zeros: a character cut short at the end fails on them.
        alignas(16) char tail[16] = {};
        std::copy(p, p + left, tail);
        check_.Check(_mm_load_si128(reinterpret_cast<const __m128i*>(tail)));
        check_.Check(_mm_setzero_si128());
        return check_.WellFormed();
    }

private:
    Utf8Check16 check_;
};
#endif

}  // namespace

size_t FirstInvalidUtf8(std::string_view bytes) {
#if defined(__x86_64__)
    // Texts are nearly always well-formed: the block check says so at memory speed, and only a text
    // that fails it is walked byte by byte to find where.
    static const bool blocks = __builtin_cpu_supports("ssse3");
    if (blocks && bytes.size() >= 64 && Utf8Blocks().WellFormed(bytes)) return std::string_view::npos;
#endif
    return FirstInvalidUtf8Bytewise(bytes);
}

bool IsValidUtf8(std::string_view bytes, std::string* error) {
    const size_t bad = FirstInvalidUtf8(bytes);
    if (bad == std::string_view::npos) return true;
    if (error) *error = fmt::format("Invalid UTF-8 at byte offset {}", bad);
    return false;
}

}  // namespace engine::text
