#include "engine/text/Utf8.h"

#include "engine/text/Utf8Tables.h"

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
// The check of well-formed text 16 bytes at a time: each byte is classed by its own high nibble
// and the previous byte's two nibbles through three 16-entry tables, which flag every ill-formed
// pair of bytes; a third or fourth byte is checked against the lead two or three bytes before it.
// (The method of Keiser and Lemire's UTF-8 validation "in less than one instruction per byte".)
class Utf8Blocks {
public:
    [[gnu::target("ssse3")]] Utf8Blocks()
        : firstHigh_(Table(utf8_tables::kFirstHigh)),
          firstLow_(Table(utf8_tables::kFirstLow)),
          secondHigh_(Table(utf8_tables::kSecondHigh)) {}

    [[gnu::target("ssse3")]] bool WellFormed(std::string_view bytes) {
        const char* p = bytes.data();
        size_t left = bytes.size();
        for (; left >= 16; p += 16, left -= 16) {
            const __m128i input = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
            // ASCII after ASCII: nothing to check, and the previous block stands in for it.
            if (_mm_movemask_epi8(_mm_or_si128(input, previous_)) == 0) continue;
            Check(input);
        }
        // The rest, then a block of zeros: a character cut short at the end fails on them.
        alignas(16) char tail[16] = {};
        std::copy(p, p + left, tail);
        Check(_mm_load_si128(reinterpret_cast<const __m128i*>(tail)));
        Check(_mm_setzero_si128());
        return _mm_movemask_epi8(_mm_cmpeq_epi8(errors_, _mm_setzero_si128())) == 0xFFFF;
    }

private:
    [[gnu::target("ssse3")]] static __m128i Table(const uint8_t (&entries)[16]) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(entries));
    }
    [[gnu::target("ssse3")]] static __m128i High(__m128i v) {
        return _mm_and_si128(_mm_srli_epi16(v, 4), _mm_set1_epi8(0x0F));
    }
    [[gnu::target("ssse3")]] void Check(__m128i input) {
        const __m128i prev1 = _mm_alignr_epi8(input, previous_, 15);
        const __m128i special = _mm_and_si128(
            _mm_and_si128(_mm_shuffle_epi8(firstHigh_, High(prev1)),
                          _mm_shuffle_epi8(firstLow_, _mm_and_si128(prev1, _mm_set1_epi8(0x0F)))),
            _mm_shuffle_epi8(secondHigh_, High(input)));
        // A byte two after a three- or four-byte lead, or three after a four-byte one, must continue it.
        const __m128i prev2 = _mm_alignr_epi8(input, previous_, 14);
        const __m128i prev3 = _mm_alignr_epi8(input, previous_, 13);
        const __m128i third = _mm_subs_epu8(prev2, _mm_set1_epi8(static_cast<char>(0xE0 - 0x80)));
        const __m128i fourth = _mm_subs_epu8(prev3, _mm_set1_epi8(static_cast<char>(0xF0 - 0x80)));
        const __m128i continues =
            _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(static_cast<char>(0x80)));
        errors_ = _mm_or_si128(errors_, _mm_xor_si128(continues, special));
        previous_ = input;
    }

    __m128i firstHigh_, firstLow_, secondHigh_;
    __m128i previous_ = _mm_setzero_si128();
    __m128i errors_ = _mm_setzero_si128();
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
