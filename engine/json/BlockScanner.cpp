#include "engine/json/BlockScanner.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "engine/json/JsonBlock.h"
#include "engine/json/JsonTokens.h"
#include "engine/text/Utf8Check16.h"
#include "engine/text/Utf8Tables.h"

#if defined(__x86_64__)
#include <immintrin.h>
#endif

namespace engine::json {

namespace {

constexpr uint64_t kEvenBits = 0x5555555555555555ull;

bool IsSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// What may follow a number or literal: anything else would make it a longer token than it is.
constexpr auto kEndsScalar = [] {
    struct Table {
        bool at[256] = {};
    } table;
    for (const unsigned char c : {' ', '\t', '\n', '\r', ',', ':', '[', ']', '{', '}', '"'})
        table.at[c] = true;
    return table;
}();

// The tokens of `tokens` that come first after one of `from`, the last block's carry included:
// a one after each `from` carried through the bytes that are no token.
uint64_t NextAfter(uint64_t from, uint64_t tokens, uint64_t& carry) {
    uint64_t sum;
    const bool over = __builtin_add_overflow((from << 1) | carry, ~tokens, &sum);
    carry = (from >> 63) | uint64_t{over};
    return sum & tokens;
}

// A scan: the text, the open containers, the top-level array's elements found so far.
class Blocks {
public:
    Blocks(std::string_view text, size_t maxDepth, std::vector<ElementSpan>* elements)
        : text_(text.data()),
          end_(text.data() + text.size()),
          size_(text.size()),
          maxDepth_(static_cast<ptrdiff_t>(std::min(maxDepth, text.size()))),
          elements_(elements),
          // Room for a block's 64 brackets beyond either end before its faults are looked at; depth
          // 0 holds a kind no bracket has, so a close there never matches.
          stack_(static_cast<size_t>(maxDepth_) + 2 * kSlack + 2, 2) {}

    template <class Bytes>
    bool Run() {
        typename Bytes::Utf8 utf8;
        Carry carry;
        size_t at = 0;
        for (; at + 64 <= size_; at += 64) {
            const Bytes bytes = Bytes::Load(text_ + at);
            utf8.Add(bytes);
            Step<Bytes>(carry, Classify(bytes), at);
            if (carry.failed) return false;
        }
        // The rest, in a block of spaces: a character or string cut short at the end fails on them.
        alignas(64) char tail[64];
        std::memset(tail, ' ', sizeof tail);
        std::memcpy(tail, text_ + at, size_ - at);
        const Bytes bytes = Bytes::Load(tail);
        utf8.Add(bytes);
        Step<Bytes>(carry, Classify(bytes), at);
        return !carry.failed && carry.errors == 0 && carry.rootClosed && utf8.WellFormed();
    }

private:
    static constexpr ptrdiff_t kSlack = 64;

    // What one block hands the next (a local of Run, so that it stays in registers).
    struct Carry {
        uint64_t escapeNext = 0, inString = 0, scalarBefore = 0;
        uint64_t afterOpen = 0, afterComma = 0, afterColon = 0, afterKey = 0, afterValue = 0;
        uint64_t errors = 0;
        ptrdiff_t depth = 0;
        bool object = false, rootClosed = false, failed = false;
    };

    template <class Bytes>
    void Step(Carry& k, const BlockMasks& m, size_t base) {
        // A byte after a backslash is escaped, unless that backslash is itself escaped: a run of
        // backslashes escapes every second byte from its start, the byte after it included.
        uint64_t escaped = k.escapeNext;
        if (m.backslash | k.escapeNext) [[unlikely]] {
            const uint64_t backslash = m.backslash & ~k.escapeNext;
            const uint64_t starts = backslash & ~(backslash << 1);
            const uint64_t fromEven = (backslash + (starts & kEvenBits)) ^ backslash;
            const uint64_t fromOdd = (backslash + (starts & ~kEvenBits)) ^ backslash;
            escaped |= (fromEven & ~kEvenBits) | (fromOdd & kEvenBits);
            k.escapeNext = (backslash & ~escaped) >> 63;
            for (uint64_t e = escaped; e; e &= e - 1)
                if (!tokens::EscapeEnd(text_ + base + std::countr_zero(e) - 1)) k.failed = true;
        }
        // Strings: from an opening quote up to its closing one.
        const uint64_t quote = m.quote & ~escaped;
        const uint64_t inString = Bytes::PrefixXor(quote) ^ k.inString;
        k.inString = static_cast<uint64_t>(static_cast<int64_t>(inString) >> 63);
        uint64_t errors = m.control & inString;
        const uint64_t opening = quote & inString;
        const uint64_t outside = ~(inString | quote);
        const uint64_t open = m.open & outside, close = m.close & outside;
        const uint64_t comma = m.comma & outside, colon = m.colon & outside;
        // A run of other bytes outside strings is one number or literal (or garbage).
        const uint64_t scalar = outside & ~(m.space | m.open | m.close | m.comma | m.colon);
        const uint64_t scalars = scalar & ~((scalar << 1) | k.scalarBefore);
        k.scalarBefore = scalar >> 63;
        const uint64_t tokens = opening | scalars | open | close | comma | colon;
        if (k.rootClosed && tokens) k.failed = true;

        // Whether each byte lies in an object (for a bracket: the one around it), and at depth 1.
        uint64_t inObject = k.object ? ~uint64_t{0} : 0;
        uint64_t atDepthOne = k.depth == 1 ? ~uint64_t{0} : 0;
        if (open | close) {
            // In locals: the stack's byte stores could otherwise be any member's.
            uint8_t* const stack = stack_.data() + kSlack;
            const unsigned char* const block = reinterpret_cast<const unsigned char*>(text_ + base);
            const ptrdiff_t maxDepth = maxDepth_;
            ptrdiff_t depth = k.depth;
            unsigned bad = 0;
            uint64_t object = k.object, objectChanges = 0, depthOneChanges = 0;
            for (uint64_t b = open | close; b; b &= b - 1) {
                const int at = std::countr_zero(b);
                const unsigned c = block[at];
                const unsigned kind = (c >> 5) & 1;   // { and } have bit 5, [ and ] not
                const unsigned opens = (c >> 1) & 1;  // [ and { have bit 1, ] and } not
                // Without branches: a close must match the top; a push writes the slot above the
                // top, where a close leaves junk.
                bad |= (stack[depth] ^ kind) & (opens - 1);
                stack[depth + 1] = static_cast<uint8_t>(kind);
                depth += 2 * static_cast<ptrdiff_t>(opens) - 1;
                bad |= depth > maxDepth;
                // Into or out of the root's own level: rare, and all that the elements need.
                if (depth <= 2) [[unlikely]] {
                    if (depth - static_cast<ptrdiff_t>(opens) <= 1) depthOneChanges |= uint64_t{1} << at;
                    if (depth < 2) RootBracket(k, depth, opens != 0, base + at, tokens >> at >> 1);
                }
                const uint64_t nowObject = opens ? kind : stack[depth] == 1;
                objectChanges |= (nowObject ^ object) << at;
                object = nowObject;
            }
            if (bad) {
                k.failed = true;
                return;
            }
            // A bracket's own byte keeps the kind around it.
            inObject = ((Bytes::PrefixXor(objectChanges) ^ inObject) << 1) | (inObject & 1);
            atDepthOne = Bytes::PrefixXor(depthOneChanges) ^ atDepthOne;
            k.depth = depth;
            k.object = object != 0;
        }
        if (elements_ && rootIsArray_) [[unlikely]] {
            for (uint64_t c = comma & atDepthOne; c; c &= c - 1) AddElement(base + std::countr_zero(c));
            if (k.rootClosed && rootEnd_ >= base) AddElement(rootEnd_);
        }

        const uint64_t afterOpen = NextAfter(open, tokens, k.afterOpen);
        const uint64_t afterComma = NextAfter(comma, tokens, k.afterComma);
        const uint64_t afterColon = NextAfter(colon, tokens, k.afterColon);
        const uint64_t keys = opening & inObject & (afterOpen | afterComma);
        const uint64_t afterKey = NextAfter(keys, tokens, k.afterKey);
        const uint64_t afterValue = NextAfter((opening & ~keys) | scalars | close, tokens, k.afterValue);
        const uint64_t values = opening | scalars | open;
        errors |= ((afterColon | afterComma) & ~values)                         // a value after : and ,
                  | (afterOpen & ~(values | close))                             // a value or the close
                  | (afterValue & ~(comma | close))                             // , or a close after one
                  | (afterKey ^ colon)                                          // : after a key, only there
                  | ((afterOpen | afterComma) & inObject & ~(opening | close))  // keys in objects
                  | (afterComma & close);                                       // no close after ,
        k.errors |= errors;

        for (uint64_t s = scalars; s; s &= s - 1) {
            const char* end = tokens::ScalarEnd(text_ + base + std::countr_zero(s));
            if (!end || (end != end_ && !kEndsScalar.at[static_cast<unsigned char>(*end)])) k.failed = true;
        }
    }

    // A bracket that opens or closes the root (depth 1 after an opening, 0 after a closing), or
    // closes an element of it; `later` holds the tokens after it in its block.
    void RootBracket(Carry& k, ptrdiff_t depth, bool opens, size_t at, uint64_t later) {
        if (opens && depth == 1) {
            rootIsArray_ = text_[at] == '[';
            elementBegin_ = at + 1;
        } else if (!opens && depth == 0) {
            k.rootClosed = true;
            rootEnd_ = at;
            if (later) k.failed = true;
        }
    }

    // An element of the top-level array ends at `end` (a comma or the closing bracket).
    void AddElement(size_t end) {
        size_t begin = elementBegin_;
        while (begin < end && IsSpace(text_[begin])) ++begin;
        size_t last = end;
        while (last > begin && IsSpace(text_[last - 1])) --last;
        if (last > begin) elements_->push_back({begin, last - begin});
        elementBegin_ = end + 1;
    }

    const char* text_;
    const char* end_;
    size_t size_;
    ptrdiff_t maxDepth_;
    std::vector<ElementSpan>* elements_;
    std::vector<uint8_t> stack_;  // the open containers' kinds (1 an object, 0 an array), from kSlack
    bool rootIsArray_ = false;
    size_t rootEnd_ = 0;
    size_t elementBegin_ = 0;
};

#if defined(__x86_64__)

// SSSE3: four 16-byte registers; spaces and UTF-8 through byte shuffles.
struct Ssse3Bytes : Sse2Bytes {
    [[gnu::target("ssse3")]] static Ssse3Bytes Load(const char* p) {
        Ssse3Bytes b;
        for (int i = 0; i < 4; ++i) b.v[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16 * i));
        return b;
    }
    // Each space is the only one of its low nibble: a table by the low nibble, 0xFF (never an ASCII
    // byte) elsewhere; a byte from 0x80 looks up 0.
    [[gnu::target("ssse3")]] uint64_t Space() const {
        const __m128i table =
            _mm_setr_epi8(' ', -1, -1, -1, -1, -1, -1, -1, -1, '\t', '\n', -1, -1, '\r', -1, -1);
        return Bits(_mm_cmpeq_epi8(_mm_shuffle_epi8(table, v[0]), v[0]),
                    _mm_cmpeq_epi8(_mm_shuffle_epi8(table, v[1]), v[1]),
                    _mm_cmpeq_epi8(_mm_shuffle_epi8(table, v[2]), v[2]),
                    _mm_cmpeq_epi8(_mm_shuffle_epi8(table, v[3]), v[3]));
    }
    static uint64_t PrefixXor(uint64_t x) { return PrefixXorByShifts(x); }

    class Utf8 {
    public:
        [[gnu::target("ssse3")]] void Add(const Ssse3Bytes& b) {
            const __m128i any = _mm_or_si128(_mm_or_si128(b.v[0], b.v[1]), _mm_or_si128(b.v[2], b.v[3]));
            // ASCII after ASCII: nothing to check.
            if (check_.AsciiAfterAscii(any)) {
                check_.Skip(b.v[3]);
                return;
            }
            for (const __m128i& input : b.v) check_.Check(input);
        }
        [[gnu::target("ssse3")]] bool WellFormed() const { return check_.WellFormed(); }

    private:
        text::Utf8Check16 check_;
    };
};

// AVX2: two 32-byte registers, and the prefix XOR as a carry-less multiply.
struct Avx2Bytes {
    __m256i v[2];

    [[gnu::target("avx2")]] static Avx2Bytes Load(const char* p) {
        return {{_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)),
                 _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32))}};
    }
    [[gnu::target("avx2")]] static uint64_t Bits(__m256i low, __m256i high) {
        return uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(low))} |
               uint64_t{static_cast<uint32_t>(_mm256_movemask_epi8(high))} << 32;
    }
    [[gnu::target("avx2")]] uint64_t Equal(char c) const {
        const __m256i w = _mm256_set1_epi8(c);
        return Bits(_mm256_cmpeq_epi8(v[0], w), _mm256_cmpeq_epi8(v[1], w));
    }
    [[gnu::target("avx2")]] uint64_t EqualFolded(char c) const {
        const __m256i w = _mm256_set1_epi8(c), bit5 = _mm256_set1_epi8(0x20);
        return Bits(_mm256_cmpeq_epi8(_mm256_or_si256(v[0], bit5), w),
                    _mm256_cmpeq_epi8(_mm256_or_si256(v[1], bit5), w));
    }
    [[gnu::target("avx2")]] uint64_t Below(uint8_t bound) const {
        const __m256i top = _mm256_set1_epi8(static_cast<char>(bound - 1));
        return Bits(_mm256_cmpeq_epi8(_mm256_min_epu8(v[0], top), v[0]),
                    _mm256_cmpeq_epi8(_mm256_min_epu8(v[1], top), v[1]));
    }
    [[gnu::target("avx2")]] uint64_t Space() const {
        const __m256i table = _mm256_broadcastsi128_si256(
            _mm_setr_epi8(' ', -1, -1, -1, -1, -1, -1, -1, -1, '\t', '\n', -1, -1, '\r', -1, -1));
        return Bits(_mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, v[0]), v[0]),
                    _mm256_cmpeq_epi8(_mm256_shuffle_epi8(table, v[1]), v[1]));
    }
    [[gnu::target("pclmul")]] static uint64_t PrefixXor(uint64_t x) {
        return static_cast<uint64_t>(_mm_cvtsi128_si64(
            _mm_clmulepi64_si128(_mm_cvtsi64_si128(static_cast<long long>(x)), _mm_set1_epi8(-1), 0)));
    }

    class Utf8 {
    public:
        [[gnu::target("avx2")]] Utf8()
            : firstHigh_(Table(text::utf8_tables::kFirstHigh)),
              firstLow_(Table(text::utf8_tables::kFirstLow)),
              secondHigh_(Table(text::utf8_tables::kSecondHigh)),
              previous_(_mm256_setzero_si256()),
              errors_(_mm256_setzero_si256()) {}
        [[gnu::target("avx2")]] void Add(const Avx2Bytes& b) {
            if (_mm256_movemask_epi8(_mm256_or_si256(_mm256_or_si256(b.v[0], b.v[1]), previous_)) == 0) {
                previous_ = b.v[1];
                return;
            }
            Check(b.v[0]);
            Check(b.v[1]);
        }
        [[gnu::target("avx2")]] bool WellFormed() const { return _mm256_testz_si256(errors_, errors_) != 0; }

    private:
        [[gnu::target("avx2")]] static __m256i Table(const uint8_t (&t)[16]) {
            return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(t)));
        }
        [[gnu::target("avx2")]] static __m256i High(__m256i v) {
            return _mm256_and_si256(_mm256_srli_epi16(v, 4), _mm256_set1_epi8(0x0F));
        }
        [[gnu::target("avx2")]] void Check(__m256i input) {
            // The bytes before each: the previous register's last ones, then this one's.
            const __m256i before = _mm256_permute2x128_si256(previous_, input, 0x21);
            const __m256i prev1 = _mm256_alignr_epi8(input, before, 15);
            const __m256i special = _mm256_and_si256(
                _mm256_and_si256(
                    _mm256_shuffle_epi8(firstHigh_, High(prev1)),
                    _mm256_shuffle_epi8(firstLow_, _mm256_and_si256(prev1, _mm256_set1_epi8(0x0F)))),
                _mm256_shuffle_epi8(secondHigh_, High(input)));
            const __m256i third = _mm256_subs_epu8(_mm256_alignr_epi8(input, before, 14),
                                                   _mm256_set1_epi8(static_cast<char>(0xE0 - 0x80)));
            const __m256i fourth = _mm256_subs_epu8(_mm256_alignr_epi8(input, before, 13),
                                                    _mm256_set1_epi8(static_cast<char>(0xF0 - 0x80)));
            const __m256i continues =
                _mm256_and_si256(_mm256_or_si256(third, fourth), _mm256_set1_epi8(static_cast<char>(0x80)));
            errors_ = _mm256_or_si256(errors_, _mm256_xor_si256(continues, special));
            previous_ = input;
        }

        __m256i firstHigh_, firstLow_, secondHigh_, previous_, errors_;
    };
};

// Everything of a scan inlined into one function of each instruction set.
[[gnu::target("ssse3"), gnu::flatten]] bool RunSsse3(Blocks& blocks) {
    return blocks.Run<Ssse3Bytes>();
}
[[gnu::target("avx2,pclmul,bmi,bmi2,popcnt"), gnu::flatten]] bool RunAvx2(Blocks& blocks) {
    return blocks.Run<Avx2Bytes>();
}

#endif

}  // namespace

bool BlockScanner::Supported(Isa isa) {
#if defined(__x86_64__)
    static const bool ssse3 = __builtin_cpu_supports("ssse3");
    static const bool avx2 = __builtin_cpu_supports("avx2") && __builtin_cpu_supports("pclmul") &&
                             __builtin_cpu_supports("bmi") && __builtin_cpu_supports("bmi2") &&
                             __builtin_cpu_supports("popcnt");
    switch (isa) {
        case Isa::Ssse3:
            return ssse3;
        case Isa::Avx2:
            return avx2;
        case Isa::Best:
            return ssse3 || avx2;
    }
#endif
    (void)isa;
    return false;
}

bool BlockScanner::Scan(std::string_view text, size_t maxDepth, std::vector<ElementSpan>* elements, Isa isa) {
    if (elements) elements->clear();
    Blocks blocks(text, maxDepth, elements);
#if defined(__x86_64__)
    if (isa == Isa::Best) isa = Supported(Isa::Avx2) ? Isa::Avx2 : Isa::Ssse3;
    return isa == Isa::Avx2 ? RunAvx2(blocks) : RunSsse3(blocks);
#else
    (void)isa;
    return false;
#endif
}

}  // namespace engine::json
