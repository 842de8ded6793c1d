// Long texts are checked 16 bytes at a time; the answer must be the byte-by-byte walk's, whatever
// the bytes and wherever a fault falls against the blocks.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/text/Utf8.h"

namespace {

// The first ill-formed byte by the definition itself: decode each character and check its range.
size_t ReferenceFirstInvalid(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        size_t length = c < 0x80                 ? 1
                        : c >= 0xC2 && c <= 0xDF ? 2
                        : c >= 0xE0 && c <= 0xEF ? 3
                        : c >= 0xF0 && c <= 0xF4 ? 4
                                                 : 0;
        if (length == 0 || i + length > s.size()) return i;
        uint32_t cp = length == 1 ? c : c & (0xFF >> (length + 1));
        for (size_t k = 1; k < length; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80) return i;
            cp = cp << 6 | (d & 0x3F);
        }
        const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
        if (cp < least[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return i;
        i += length;
    }
    return std::string::npos;
}

}  // namespace

TEST(Utf8Blocks, LongTextsGetTheBytewiseAnswer) {
    const std::vector<std::string> pieces = {"a",
                                             "0123456789",
                                             "\xC3\xA9",
                                             "\xE4\xB8\xAD",
                                             "\xE9\x99\xBD\xE5\x85\x89",
                                             "\xF0\x9F\x98\x80",
                                             "\xF4\x8F\xBF\xBF",
                                             "\xEF\xBC\x8C",
                                             "\xED\x9F\xBF"};
    // Each alone is ill-formed: overlong, surrogate, too large, stray, cut short, not UTF-8 at all.
    const std::vector<std::string> faults = {
        "\xC0\xAF", "\xE0\x80\xAF",     "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF0\x80\x80\x80",
        "\x80",     "\xBF\xBF",         "\xE4\xB8",     "\xF0\x9F\x98",     "\xC3",
        "\xFF",     "\xF5\x80\x80\x80", "\xC1\xBF"};
    std::mt19937 random(20261224);
    for (int round = 0; round < 4000; ++round) {
        std::string text;
        const size_t size = 64 + random() % 200;
        while (text.size() < size) text += pieces[random() % pieces.size()];
        if (round % 4 != 0) {
            const std::string& fault = faults[random() % faults.size()];
            text.insert(random() % (text.size() + 1), fault);
        }
        const size_t expected = ReferenceFirstInvalid(text);
        ASSERT_EQ(engine::text::FirstInvalidUtf8(text), expected) << "round " << round;
    }
}
