#include "engine/json/JsonScan.h"

#include "engine/json/BlockScanner.h"
#include "engine/json/JsonTokens.h"
#include "engine/text/Utf8.h"

#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace engine::json {

namespace {

bool IsSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t';
}

// The text has no NUL of its own, so the first NUL is its end: every step stops there.
class Scanner {
public:
    Scanner(std::string_view text, size_t maxDepth)
        : start_(text.data()), end_(text.data() + text.size()), p_(start_), maxDepth_(maxDepth) {}

    bool Run(std::vector<ElementSpan>* elements) {
        SkipSpace();
        if (*p_ != '[') elements = nullptr;
        // One entry per open container: true for an object.
        std::vector<char> open;
        const char* element = nullptr;
        while (true) {
            // A value starts at p_.
            if (elements && open.size() == 1) element = p_;
            switch (*p_) {
                case '{':
                case '[': {
                    const bool object = *p_ == '{';
                    if (open.size() >= maxDepth_) return false;
                    open.push_back(object);
                    ++p_;
                    SkipSpace();
                    if (*p_ == (object ? '}' : ']')) {
                        ++p_;
                        open.pop_back();
                        break;
                    }
                    if (object && !Key()) return false;
                    continue;
                }
                case '"':
                    if (!String()) return false;
                    break;
                default:
                    if (const char* end = tokens::ScalarEnd(p_))
                        p_ = end;
                    else
                        return false;
                    break;
            }
            // A value ended at p_: close what it ends, up to the next value.
            while (true) {
                if (open.empty()) {
                    SkipSpace();
                    return p_ == end_;
                }
                if (elements && open.size() == 1)
                    elements->push_back(
                        {static_cast<size_t>(element - start_), static_cast<size_t>(p_ - element)});
                SkipSpace();
                if (*p_ == ',') {
                    ++p_;
                    SkipSpace();
                    if (open.back() && !Key()) return false;
                    break;
                }
                if (*p_ != (open.back() ? '}' : ']')) return false;
                ++p_;
                open.pop_back();
            }
        }
    }

private:
    void SkipSpace() {
        while (IsSpace(*p_)) ++p_;
    }

    // A member's name and its colon, up to its value.
    bool Key() {
        if (*p_ != '"' || !String()) return false;
        SkipSpace();
        if (*p_ != ':') return false;
        ++p_;
        SkipSpace();
        return true;
    }

    // Escapes as the parser takes them: a high surrogate needs its low one; a lone low one passes.
    bool String() {
        ++p_;
        while (true) {
            p_ += PlainBytes(p_);
            const auto c = static_cast<unsigned char>(*p_);
            if (c == '"') {
                ++p_;
                return true;
            }
            if (c != '\\') return false;  // a control byte, or the end
            p_ = tokens::EscapeEnd(p_);
            if (!p_) return false;
        }
    }

    // How many bytes from `p` on are neither a quote, a backslash nor a control byte.
    static size_t PlainBytes(const char* p) {
#if defined(__SSE2__)
        const __m128i quote = _mm_set1_epi8('"'), backslash = _mm_set1_epi8('\\'),
                      control = _mm_set1_epi8(0x1F);
        for (size_t at = 0;; at += 16) {
            const __m128i block = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + at));
            const __m128i stops =
                _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(block, quote), _mm_cmpeq_epi8(block, backslash)),
                             _mm_cmpeq_epi8(_mm_min_epu8(block, control), block));
            if (const int mask = _mm_movemask_epi8(stops))
                return at + static_cast<size_t>(std::countr_zero(static_cast<unsigned>(mask)));
        }
#else
        size_t at = 0;
        for (auto c = static_cast<unsigned char>(p[at]); c >= 0x20 && c != '"' && c != '\\';
             c = static_cast<unsigned char>(p[++at])) {
        }
        return at;
#endif
    }

    const char* start_;
    const char* end_;
    const char* p_;
    size_t maxDepth_;
};

}  // namespace

bool ScanJson(std::string_view text, size_t maxDepth, std::vector<ElementSpan>* elements) {
    const size_t start = text.find_first_not_of(" \t\n\r");
    if (start != std::string_view::npos && (text[start] == '[' || text[start] == '{') &&
        BlockScanner::Supported(BlockScanner::Isa::Best))
        return BlockScanner::Scan(text, maxDepth, elements, BlockScanner::Isa::Best);
    return ScanJsonBytewise(text, maxDepth, elements);
}

bool ScanJsonBytewise(std::string_view text, size_t maxDepth, std::vector<ElementSpan>* elements) {
    if (elements) elements->clear();
    if (text.find('\0') != std::string_view::npos ||
        engine::text::FirstInvalidUtf8(text) != std::string_view::npos)
        return false;
    return Scanner(text, maxDepth).Run(elements);
}

}  // namespace engine::json
