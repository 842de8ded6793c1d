#pragma once

#include <cstdint>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

// The bytes of a 64-byte block of JSON text classed for the scans that read 64 bytes at a time
// (the parser's split point, the block scan): one bit per byte, bit i for byte i.
namespace engine::json {

struct BlockMasks {
    uint64_t quote, backslash;
    uint64_t open, close;  // [ and {, ] and }
    uint64_t comma, colon;
    uint64_t space;    // ' ', \t, \n, \r
    uint64_t control;  // below 0x20 (NUL included)
};

// One classifier for every width: `Bytes` holds the block's 64 bytes in vector registers and
// answers which bytes equal a character, equal it with bit 5 set (the brackets' pairs), lie below a
// bound, or are spaces.
template <class Bytes>
BlockMasks Classify(const Bytes& bytes) {
    return {bytes.Equal('"'), bytes.Equal('\\'), bytes.EqualFolded('{'), bytes.EqualFolded('}'),
            bytes.Equal(','), bytes.Equal(':'),  bytes.Space(),          bytes.Below(0x20)};
}

// Bit i set when an odd number of bits 0..i are: between an opening quote and its closing one.
inline uint64_t PrefixXorByShifts(uint64_t x) {
    for (int shift = 1; shift < 64; shift *= 2) x ^= x << shift;
    return x;
}

#if defined(__SSE2__)
// Every x86-64 processor: four 16-byte registers.
struct Sse2Bytes {
    __m128i v[4];

    static Sse2Bytes Load(const char* p) {
        Sse2Bytes b;
        for (int i = 0; i < 4; ++i) b.v[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        return b;
    }
    static uint64_t Bits(__m128i a, __m128i b, __m128i c, __m128i d) {
        return uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(a))} |
               uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(b))} << 16 |
               uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(c))} << 32 |
               uint64_t{static_cast<uint16_t>(_mm_movemask_epi8(d))} << 48;
    }
    uint64_t Equal(char c) const {
        const __m128i w = _mm_set1_epi8(c);
        return Bits(_mm_cmpeq_epi8(v[0], w), _mm_cmpeq_epi8(v[1], w), _mm_cmpeq_epi8(v[2], w),
                    _mm_cmpeq_epi8(v[3], w));
    }
    uint64_t EqualFolded(char c) const {
        const __m128i w = _mm_set1_epi8(c), bit5 = _mm_set1_epi8(0x20);
        return Bits(_mm_cmpeq_epi8(_mm_or_si128(v[0], bit5), w), _mm_cmpeq_epi8(_mm_or_si128(v[1], bit5), w),
                    _mm_cmpeq_epi8(_mm_or_si128(v[2], bit5), w), _mm_cmpeq_epi8(_mm_or_si128(v[3], bit5), w));
    }
    uint64_t Below(uint8_t bound) const {
        const __m128i top = _mm_set1_epi8(static_cast<char>(bound - 1));
        return Bits(
            _mm_cmpeq_epi8(_mm_min_epu8(v[0], top), v[0]), _mm_cmpeq_epi8(_mm_min_epu8(v[1], top), v[1]),
            _mm_cmpeq_epi8(_mm_min_epu8(v[2], top), v[2]), _mm_cmpeq_epi8(_mm_min_epu8(v[3], top), v[3]));
    }
    uint64_t Space() const { return Equal(' ') | Equal('\t') | Equal('\n') | Equal('\r'); }
};
#endif

// Any other processor: a byte at a time.
struct PortableBytes {
    const char* p;

    static PortableBytes Load(const char* p) { return {p}; }
    template <class Test>
    uint64_t Where(Test test) const {
        uint64_t bits = 0;
        for (int i = 0; i < 64; ++i)
            if (test(static_cast<unsigned char>(p[i]))) bits |= uint64_t{1} << i;
        return bits;
    }
    uint64_t Equal(char c) const {
        return Where([c](unsigned char b) { return b == static_cast<unsigned char>(c); });
    }
    uint64_t EqualFolded(char c) const {
        return Where([c](unsigned char b) { return (b | 0x20) == static_cast<unsigned char>(c); });
    }
    uint64_t Below(uint8_t bound) const {
        return Where([bound](unsigned char b) { return b < bound; });
    }
    uint64_t Space() const {
        return Where([](unsigned char b) { return b == ' ' || b == '\t' || b == '\n' || b == '\r'; });
    }
};

#if defined(__SSE2__)
using BaselineBytes = Sse2Bytes;
#else
using BaselineBytes = PortableBytes;
#endif

}  // namespace engine::json
