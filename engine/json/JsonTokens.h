#pragma once

// The grammar's small tokens as the scans take them, shared by the byte-by-byte scan and the block
// scan. Each reads a text that ends in a NUL at the latest (the parser's padding), so none of them
// reads past it.

namespace engine::json::tokens {

inline bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
inline bool IsHex(char c) {
    return IsDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Reads four hex digits, stopping at the first that is not one (so never past the text's end).
inline bool Hex4(const char* p, unsigned& value) {
    value = 0;
    for (int i = 0; i < 4; ++i) {
        const char c = p[i];
        if (!IsHex(c)) return false;
        value = value * 16 + static_cast<unsigned>(IsDigit(c) ? c - '0' : (c | 0x20) - 'a' + 10);
    }
    return true;
}

// The end of the escape whose backslash is at `p`, or nullptr. Escapes as the parser takes them: a
// high surrogate needs its low one; a lone low one passes.
inline const char* EscapeEnd(const char* p) {
    switch (p[1]) {
        case '"':
        case '\\':
        case '/':
        case 'b':
        case 'f':
        case 'n':
        case 'r':
        case 't':
            return p + 2;
        case 'u': {
            unsigned unit = 0;
            if (!Hex4(p + 2, unit)) return nullptr;
            p += 6;
            if (unit >= 0xD800 && unit <= 0xDBFF) {
                if (p[0] != '\\' || p[1] != 'u' || !Hex4(p + 2, unit) || unit < 0xDC00 || unit > 0xDFFF)
                    return nullptr;
                p += 6;
            }
            return p;
        }
        default:
            return nullptr;
    }
}

// The end of the number or literal (true, false, null) at `p`, or nullptr when there is none. A
// number with more integer digits, or a longer positive exponent, than can never be too big is
// left to the parser (nullptr too).
inline const char* ScalarEnd(const char* p) {
    switch (*p) {
        case 't':
            return p[1] == 'r' && p[2] == 'u' && p[3] == 'e' ? p + 4 : nullptr;
        case 'f':
            return p[1] == 'a' && p[2] == 'l' && p[3] == 's' && p[4] == 'e' ? p + 5 : nullptr;
        case 'n':
            return p[1] == 'u' && p[2] == 'l' && p[3] == 'l' ? p + 4 : nullptr;
        default:
            break;
    }
    constexpr long kSureIntegerDigits = 18, kSureExponentDigits = 2;
    if (*p == '-') ++p;
    if (*p == '0') {
        ++p;
    } else if (*p >= '1' && *p <= '9') {
        const char* digits = p;
        while (IsDigit(*p)) ++p;
        if (p - digits > kSureIntegerDigits) return nullptr;
    } else {
        return nullptr;
    }
    if (*p == '.') {
        ++p;
        if (!IsDigit(*p)) return nullptr;
        while (IsDigit(*p)) ++p;
    }
    if (*p == 'e' || *p == 'E') {
        ++p;
        const bool negative = *p == '-';
        if (*p == '+' || *p == '-') ++p;
        const char* digits = p;
        if (!IsDigit(*p)) return nullptr;
        while (IsDigit(*p)) ++p;
        if (!negative && p - digits > kSureExponentDigits) return nullptr;
    }
    return p;
}

}  // namespace engine::json::tokens
