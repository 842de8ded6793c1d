// The block scan reads a text 64 bytes at a time with carries from block to block; its answer and
// the element spans it finds must be the byte-by-byte scan's (with its NUL and UTF-8 checks) for
// every instruction set this processor has, wherever the block boundaries fall. Every case is
// scanned shifted by 0 to 64 leading spaces, so each of its bytes meets each boundary.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/json/BlockScanner.h"
#include "engine/json/JsonParser.h"
#include "engine/json/JsonScan.h"

using engine::json::BlockScanner;
using engine::json::ElementSpan;
using engine::json::ParseError;

namespace {

// The elements are compared just for valid texts; after a refusal the tests make no demand on
// them.
struct Verdict {
    bool valid = false;
    std::vector<ElementSpan> elements;
};

// Runs one scan and returns its answer. A null isa picks the byte-by-byte scan, the reference for
// the others.
Verdict Scan(const std::string& text, size_t maxDepth, const BlockScanner::Isa* isa) {
    // The padding lies behind the text but outside the view, so its NUL bytes are not part of what
    // is judged. The spans are offsets, not pointers, so they stay usable after this local copy is
    // gone.
    const std::string padded = text + std::string(engine::json::kParsePadding, '\0');
    const std::string_view view(padded.data(), text.size());
    Verdict verdict;
    verdict.valid = isa ? BlockScanner::Scan(view, maxDepth, &verdict.elements, *isa)
                        : engine::json::ScanJsonBytewise(view, maxDepth, &verdict.elements);
    return verdict;
}

// Writes the spans as text so that a failed comparison prints them: {1, 9} and {11, 6} become "1+9
// 11+6 ".
std::string Spans(const Verdict& verdict) {
    std::string out;
    for (const auto& span : verdict.elements)
        out += std::to_string(span.begin) + "+" + std::to_string(span.size) + " ";
    return out;
}

// Asking for an instruction set the processor lacks would crash the test, so unsupported ones are
// left out. With neither present the list is empty and the tests exercise the byte-by-byte scan
// alone.
std::vector<BlockScanner::Isa> IsasHere() {
    std::vector<BlockScanner::Isa> isas;
    for (const auto isa : {BlockScanner::Isa::Ssse3, BlockScanner::Isa::Avx2})
        if (BlockScanner::Supported(isa)) isas.push_back(isa);
    return isas;
}

// The block scan's verdict and spans for `text` at every shift, beside the byte-by-byte scan's;
// `expected` is the verdict both must give.
void ExpectLikeBytewise(const std::string& text, bool expected, size_t maxDepth = 512) {
    // A byte at offset 5 is the last of its block at shift 58 (5 + 58 = 63) and the first of the
    // next at shift 59. Shift 64 puts a whole block of spaces in front.
    for (size_t shift = 0; shift <= 64; ++shift) {
        const std::string shifted = std::string(shift, ' ') + text;
        const Verdict bytewise = Scan(shifted, maxDepth, nullptr);
        // The reference is held to the expected verdict first, so a wrong expectation is not
        // blamed on the block scan. A failed ASSERT leaves this helper, not the calling test,
        // which goes on with its next case.
        ASSERT_EQ(bytewise.valid, expected) << "byte by byte, shift " << shift;
        for (const auto isa : IsasHere()) {
            const Verdict blocks = Scan(shifted, maxDepth, &isa);
            ASSERT_EQ(blocks.valid, expected) << "isa " << static_cast<int>(isa) << ", shift " << shift;
            if (expected) {
                ASSERT_EQ(Spans(blocks), Spans(bytewise))
                    << "isa " << static_cast<int>(isa) << ", shift " << shift;
            }
        }
    }
}

std::string Long(char c, size_t n) {
    return std::string(n, c);
}

}  // namespace

TEST(JsonBlockScan, ValidTextsGetTheBytewiseSpansAtEveryBoundary) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"records",
         R"([{"id":"a","n":[1,[2,[3]]],"e":{}}, [], {"t":"\\\"\u6f22\ud83d\ude00"}, "s", -1.5e-3, true])"},
        {"an object root", R"({"a":[{"b":"1"}],"c":{"d":null}})"},
        {"empty containers", "[ ]"},
        {"spaces everywhere", "\n[\r\n\t{ \"a\" :\t1 } ,\n [ ] , \"x\" \n]\n"},
        {"a long string across blocks", "[\"" + Long('x', 200) + "\",\"" + Long('y', 63) + "\"]"},
        {"Chinese across blocks",
         "[\"" + std::string(40, ' ') + "陽光毒男在中環的茶餐廳遇見一位舊同學。他說最近轉了工。\"]"},
        {"four-byte characters", "[\"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF4\x8F\xBF\xBF\"]"},
        {"runs of backslashes", R"(["\\", "\\\\", "\\\"", "a\\\\\\\"b", "\/\b\f\n\r\t"])"},
        {"a surrogate pair", "[\"" + Long('a', 57) + "\\ud83d\\ude00\", \"\\udc00\"]"},
        {"literals and numbers", "[true,false,null,0,-0,1.5,1e5,1E+2,-2.5e-10,123456789012345678]"},
        {"brackets in strings", R"(["]", "[", "}", "{", ",", ":", "\"]"])"},
        {"nested arrays", Long('[', 30) + Long(']', 30)},
        {"many elements", "[" +
                              [] {
                                  // Gives {"k":"v0"},{"k":"v1"} and so on up to v49. With its
                                  // brackets the text is 591 bytes, so the element spans are
                                  // spread over more than nine blocks.
                                  std::string s;
                                  for (int i = 0; i < 50; ++i)
                                      s += (i ? "," : "") + std::string("{\"k\":\"v") + std::to_string(i) +
                                           "\"}";
                                  return s;
                              }() +
                              "]"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        ExpectLikeBytewise(text, true);
    }
}

TEST(JsonBlockScan, RefusesWhatTheBytewiseScanRefusesAtEveryBoundary) {
    // Texts holding a NUL state their length, because construction from a plain literal would stop
    // at it: [ " a b NUL c " ] is 8 bytes. The 19-digit number is proper JSON, yet both scans must
    // refuse it, one digit beyond the 18 that the valid cases accept.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"NUL in a string", std::string("[\"ab\0c\"]", 8)},
        {"NUL between values", std::string("[1,\0 2]", 7)},
        {"NUL after a number", std::string("[1\0]", 4)},
        {"NUL after the root", std::string("[1] \0", 5)},
        {"overlong two bytes", "[\"\xC0\xAF\"]"},
        {"overlong three bytes", "[\"\xE0\x80\xAF\"]"},
        {"a surrogate in UTF-8", "[\"\xED\xA0\x80\"]"},
        {"above U+10FFFF", "[\"\xF4\x90\x80\x80\"]"},
        {"a stray continuation", "[\"a\x80\"]"},
        {"a lead cut short", "[\"\xE4\xB8\"]"},
        {"a lead at the very end", "[\"a\"]\xE4"},
        {"a byte never in UTF-8", "[\"\xFF\"]"},
        {"UTF-8 outside strings", "[\xE4\xB8\xAD]"},
        {"a control byte in a string", "[\"a\tb\"]"},
        {"a control byte outside strings", "[1,\x01 2]"},
        {"a bad escape", R"(["\x"])"},
        {"a short \\u", R"(["\u12"])"},
        {"a lone high surrogate", R"(["\ud83d"])"},
        {"a high surrogate then a high one", R"(["\ud83d\ud83d"])"},
        {"a backslash outside strings", R"([1,\"a"])"},
        {"an unterminated string", R"(["abc)"},
        {"an escaped closing quote", R"(["abc\"])"},
        {"a trailing comma", "[1,]"},
        {"a leading comma", "[,1]"},
        {"a missing comma", "[1 2]"},
        {"strings without a comma", R"(["a" "b"])"},
        {"a colon in an array", R"(["a":1])"},
        {"a key without a value", R"({"a":})"},
        {"a key without a colon", R"({"a" 1})"},
        {"a value as a key", R"({1:2})"},
        {"an array as a key", R"({[1]:2})"},
        {"a key after a comma missing", R"({"a":1,})"},
        {"a lone key", R"({"a"})"},
        {"a second key after a comma", R"({"a":1,"b"})"},
        {"two colons", R"({"a"::1})"},
        {"a value then a colon", R"({"a":"b":"c"})"},
        {"mismatched brackets", "[{]}"},
        {"a close too many", "[1]]"},
        {"unclosed", "[[1]"},
        {"a second root", "[1][2]"},
        {"a value after the root", "{} 1"},
        {"a number too long for the scan", "[1234567890123456789]"},
        {"a bad number", "[1.]"},
        {"a number run on", "[1.5.3]"},
        {"a literal run on", "[truex]"},
        {"a bare word", "[nul]"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        ExpectLikeBytewise(text, false);
    }
}

// The cap counts the root: a text as deep as the cap passes, one level more does not.
TEST(JsonBlockScan, DepthCapAtEveryBoundary) {
    // Depths 70 and 130 open with 69 and 129 brackets, more than one and two full blocks, so the
    // nesting count has to carry across blocks.
    for (const size_t depth : {1u, 2u, 40u, 70u, 130u}) {
        SCOPED_TRACE(depth);
        // The object is the innermost level, so depth - 1 arrays around it give exactly depth
        // levels. At depth 1 no array is left and the second check below runs with a cap of 0,
        // which refuses even the root.
        const std::string deep = Long('[', depth - 1) + "{\"a\":1}" + Long(']', depth - 1);
        ExpectLikeBytewise(deep, true, depth);
        ExpectLikeBytewise(deep, false, depth - 1);
    }
}

// Random damage to a document of every kind of token: the same verdict and spans, byte by byte
// or in blocks, whatever is inserted, removed or replaced.
TEST(JsonBlockScan, DamagedTextsGetTheBytewiseVerdict) {
    const std::string base = R"([{"id":"a\"b\\","n":[1,-2.5e3,[true,null]],"e":{}},"陽光\u6f22\ud83d\ude00",)"
                             "\n  "
                             R"({"k":{"x":[],"y":false}},0,"\/"])";
    // Mostly characters that mean something to a JSON scanner, so an edit tends to change the
    // structure. Added to them are a stray continuation byte, lead bytes of three-byte and
    // four-byte characters, a control byte and a NUL, which is appended separately because a
    // literal would end there.
    const std::string alphabet =
        std::string("[]{}\",:\\ \t\nu0e-.tfn") + "\x80\xE4\xF0\x01" + std::string(1, '\0');
    // The fixed seed gives the same texts on each run, so a round number in a failure message can
    // be reproduced. Plain remainders are used below; the standard's distributions may give
    // different values from one library to another.
    std::mt19937 random(20261224);
    for (int round = 0; round < 20000; ++round) {
        std::string text = base;
        // One to three edits, each applied to the result of the one before; the next round starts
        // again from the undamaged base.
        for (int edit = 0, edits = 1 + static_cast<int>(random() % 3); edit < edits; ++edit) {
            // The position may equal the size: an insertion then appends, while a removal or
            // replacement does nothing.
            const size_t at = random() % (text.size() + 1);
            const char c = alphabet[random() % alphabet.size()];
            switch (random() % 3) {
                case 0:
                    text.insert(at, 1, c);
                    break;
                case 1:
                    if (at < text.size()) text.erase(at, 1);
                    break;
                default:
                    if (at < text.size()) text[at] = c;
                    break;
            }
        }
        // Each round takes one random shift from 0 to 63 instead of the full sweep.
        const std::string shifted = std::string(random() % 64, ' ') + text;
        // No verdict is fixed in advance, since an edit such as an added space can leave the text
        // valid. The byte-by-byte answer decides, and the spans are compared when it accepts.
        const Verdict bytewise = Scan(shifted, 512, nullptr);
        for (const auto isa : IsasHere()) {
            const Verdict blocks = Scan(shifted, 512, &isa);
            ASSERT_EQ(blocks.valid, bytewise.valid) << "round " << round << ": " << shifted;
            if (bytewise.valid) {
                ASSERT_EQ(Spans(blocks), Spans(bytewise)) << "round " << round;
            }
        }
    }
}

// A text the scan refuses gets the error the parser's own checks give it: the NUL or the bad byte
// placed by line and column, or the parser's message.
TEST(JsonBlockScan, ARefusedTextGetsTheParsersError) {
    engine::json::ParseLimits deferring;
    deferring.deferFrom = 0;
    const std::string filler = "[" + Long(' ', 70) + "\"x\",\n";
    // Columns start at 1: in the first case the quote is column 1, the letter 2 and the NUL 3. In
    // the third the NUL is the sixth byte of its line but is expected in column 5, so \xC0\xAF
    // takes up one column. That text stops right after the NUL, and its NUL is reported although
    // the bad byte comes earlier.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {filler + std::string("\"a\0\"]", 5), "2:3: unexpected NUL byte"},
        {filler + "\"a\xE4\xB8\"]", "2:3: invalid UTF-8 byte"},
        {filler + std::string("\"\xC0\xAF\" \0]", 6), "2:5: unexpected NUL byte"},  // the NUL first
        {filler + "\"\xC0\xAF\"]", "2:2: invalid UTF-8 byte"},
    };
    for (const auto& [text, expected] : cases) {
        // Each entry point fills an error of its own, so one that left its error unset could not
        // pass on another's message.
        ParseError deferred, checked, parsed;
        EXPECT_FALSE(engine::json::ParseDeferred(text, "test", &deferred, deferring));
        EXPECT_FALSE(engine::json::Check(text, &checked));
        EXPECT_FALSE(engine::json::Parse(text, &parsed));
        EXPECT_EQ(deferred.ToString(), expected);
        EXPECT_EQ(checked.ToString(), expected);
        EXPECT_EQ(parsed.ToString(), expected);
    }
    // A syntax fault: ParseDeferred answers as ParseOwned (no position), Check as Parse.
    const std::string bad = filler + "\"a\" \"b\"]";
    ParseError deferred, owned, checked, parsed;
    EXPECT_FALSE(engine::json::ParseDeferred(bad, "test", &deferred, deferring));
    EXPECT_FALSE(engine::json::ParseOwned(bad, &owned));
    EXPECT_FALSE(engine::json::Check(bad, &checked));
    EXPECT_FALSE(engine::json::Parse(bad, &parsed));
    EXPECT_EQ(deferred.ToString(), owned.ToString());
    EXPECT_EQ(checked.ToString(), parsed.ToString());
    // The missing comma comes after the filler's line break, so this shows that Parse, and Check
    // through the equal text above, gives a real position.
    EXPECT_EQ(parsed.line, 2u);
}
