#pragma once

#if defined(__x86_64__)
#include <tmmintrin.h>

#include <cstdint>

#include "engine/text/Utf8Tables.h"

namespace engine::text {

// The vector check of UTF-8, 16 bytes at a time (SSSE3): each byte is classed by its own high nibble
// and the previous byte's two nibbles through the three tables of Utf8Tables.h, which flag every
// ill-formed pair of bytes; a third or fourth byte is checked against the lead two or three bytes
// before it. Errors accumulate: WellFormed says whether every block checked so far was well formed
// (a text cut short in a character shows only once a block after its end, e.g. zeros, is checked).
class Utf8Check16 {
public:
    [[gnu::target("ssse3")]] Utf8Check16()
        : firstHigh_(Table(utf8_tables::kFirstHigh)),
          firstLow_(Table(utf8_tables::kFirstLow)),
          secondHigh_(Table(utf8_tables::kSecondHigh)),
          previous_(_mm_setzero_si128()),
          errors_(_mm_setzero_si128()) {}

    // Whether the last block checked was ASCII and `bytes` (an OR of the next blocks) is too: then
    // those blocks need no check, only Skip over the last of them.
    [[gnu::target("ssse3")]] bool AsciiAfterAscii(__m128i bytes) const {
        return _mm_movemask_epi8(_mm_or_si128(bytes, previous_)) == 0;
    }
    [[gnu::target("ssse3")]] void Skip(__m128i last) { previous_ = last; }

    [[gnu::target("ssse3")]] void Check(__m128i input) {
        const __m128i prev1 = _mm_alignr_epi8(input, previous_, 15);
        const __m128i special = _mm_and_si128(
            _mm_and_si128(_mm_shuffle_epi8(firstHigh_, High(prev1)),
                          _mm_shuffle_epi8(firstLow_, _mm_and_si128(prev1, _mm_set1_epi8(0x0F)))),
            _mm_shuffle_epi8(secondHigh_, High(input)));
        // A byte two after a three- or four-byte lead, or three after a four-byte one, must continue it.
        const __m128i third = _mm_subs_epu8(_mm_alignr_epi8(input, previous_, 14),
                                            _mm_set1_epi8(static_cast<char>(0xE0 - 0x80)));
        const __m128i fourth = _mm_subs_epu8(_mm_alignr_epi8(input, previous_, 13),
                                             _mm_set1_epi8(static_cast<char>(0xF0 - 0x80)));
        const __m128i continues =
            _mm_and_si128(_mm_or_si128(third, fourth), _mm_set1_epi8(static_cast<char>(0x80)));
        errors_ = _mm_or_si128(errors_, _mm_xor_si128(continues, special));
        previous_ = input;
    }

    [[gnu::target("ssse3")]] bool WellFormed() const {
        return _mm_movemask_epi8(_mm_cmpeq_epi8(errors_, _mm_setzero_si128())) == 0xFFFF;
    }

private:
    [[gnu::target("ssse3")]] static __m128i Table(const uint8_t (&entries)[16]) {
        return _mm_loadu_si128(reinterpret_cast<const __m128i*>(entries));
    }
    [[gnu::target("ssse3")]] static __m128i High(__m128i v) {
        return _mm_and_si128(_mm_srli_epi16(v, 4), _mm_set1_epi8(0x0F));
    }

    __m128i firstHigh_, firstLow_, secondHigh_, previous_, errors_;
};

}  // namespace engine::text

#endif
