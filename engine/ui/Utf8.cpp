/*
 * Decodes and encodes UTF-8 one code point at a time. Next is the single decoder: counting,
 * cutting, checking and repairing all loop over it with a byte position, so they agree on where
 * each unit begins and ends, malformed bytes included. Append does the reverse and rebuilds the
 * text for Sanitize.
 */
#include "engine/ui/Utf8.h"

namespace engine::ui {

namespace {
constexpr char32_t kReplacement = 0xFFFD;
bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}
}  // namespace

// The first byte is read without a bounds check, so `pos` must be below text.size(); the loops in
// this class test that before each call.
char32_t Utf8::Next(std::string_view text, size_t& pos) {
    const auto lead = static_cast<unsigned char>(text[pos]);
    size_t extra;
    char32_t cp;
    if (lead < 0x80) {
        ++pos;
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        extra = 1, cp = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        extra = 2, cp = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        extra = 3, cp = lead & 0x07;
    } else {
        ++pos;
        return kReplacement;
    }
    // The last byte sits at pos + extra and must lie inside the text. A three-byte lead at
    // position 4 of a six-byte text fails, as 4 + 2 >= 6.
    if (pos + extra >= text.size()) {
        ++pos;
        return kReplacement;
    }
    for (size_t i = 1; i <= extra; ++i) {
        const auto c = static_cast<unsigned char>(text[pos + i]);
        if (!IsContinuation(c)) {
            // Moves past the lead alone, so the byte that broke the sequence is read again as a
            // possible lead: E2 41 gives U+FFFD, then 'A'.
            ++pos;
            return kReplacement;
        }
        // Each continuation byte adds six bits: C3 A9 starts as 3 and becomes (3 << 6) | 0x29 =
        // 0xE9.
        cp = (cp << 6) | (c & 0x3F);
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    static constexpr char32_t kMinimum[] = {0, 0x80, 0x800, 0x10000};
    if (cp < kMinimum[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
        ++pos;
        return kReplacement;
    }
    pos += extra + 1;
    return cp;
}

void Utf8::Append(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

size_t Utf8::Length(std::string_view text) {
    size_t n = 0;
    for (size_t pos = 0; pos < text.size(); ++n) Next(text, pos);
    return n;
}

bool Utf8::PopBack(std::string& text) {
    if (text.empty()) return false;
    // Walk from the start so a malformed tail loses exactly one unit, as Next reads it.
    size_t pos = 0, last = 0;
    while (pos < text.size()) {
        last = pos;
        Next(text, pos);
    }
    text.erase(last);
    return true;
}

bool Utf8::IsValid(std::string_view text) {
    for (size_t pos = 0; pos < text.size();) {
        const size_t start = pos;
        // A malformed sequence reads as U+FFFD and one byte; a written U+FFFD takes three.
        if (Next(text, pos) == kReplacement && pos - start == 1) return false;
    }
    return true;
}

std::string Utf8::Sanitize(std::string_view text) {
    std::string out;
    // Only a first guess: a malformed byte grows to the three bytes of U+FFFD, so the result can
    // be longer.
    out.reserve(text.size());
    for (size_t pos = 0; pos < text.size();) Append(out, Next(text, pos));
    return out;
}

// A count past the end gives the whole text. Malformed bytes count as one unit each and are copied
// unchanged.
std::string Utf8::Prefix(std::string_view text, size_t count) {
    size_t pos = 0;
    for (size_t n = 0; n < count && pos < text.size(); ++n) Next(text, pos);
    return std::string(text.substr(0, pos));
}

}  // namespace engine::ui
