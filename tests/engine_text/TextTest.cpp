/*
 * Checks the text helpers against fixed inputs: base64 decoding and encoding, UTF-8 validation,
 * and number and time formatting. The decoder and the validator run through tables that pair each
 * input with its result or its exact error message, so rewording a message means changing its
 * table row.
 */
#include <gtest/gtest.h>

#include <string>

#include "engine/text/Base64.h"
#include "engine/text/Format.h"
#include "engine/text/Utf8.h"

using namespace engine::text;

TEST(Base64, DecodesStandardBase64AndNamesTheFirstFault) {
    struct Case {
        // A std::string, so that one row can hold a zero byte; that row passes its length of 4, as
        // a plain literal would end at the zero. Offsets in the errors count raw input bytes,
        // skipped white space included: the '!' of "not base64!" is at 10.
        std::string encoded;
        const char* decoded;  // nullptr: must fail with `error`
        const char* error;
    } cases[] = {
        {"", "", ""},
        {"TQ==", "M", ""},
        {"TWE=", "Ma", ""},
        {"TWFu", "Man", ""},
        {"6Zm95YWJ", "陽光", ""},
        {"eyJh\r\nIjoi\n MSJ9\t", R"({"a":"1"})", ""},  // wrapped lines
        {"+/+/", "\xfb\xff\xbf", ""},
        {"TWE", nullptr, "Invalid base64 length: 3 symbols left over"},
        {"TQ=", nullptr, "Invalid base64 length: 3 symbols left over"},
        {"T===", nullptr, "Invalid base64: misplaced padding at offset 1"},
        {"TQ=a", nullptr, "Invalid base64: data after the padding at offset 3"},
        {"TQ==TWFu", nullptr, "Invalid base64: data after the padding at offset 4"},
        {"TW-u", nullptr, "Invalid base64 character '-' at offset 2"},
        {"TW_u", nullptr, "Invalid base64 character '_' at offset 2"},
        {"not base64!", nullptr, "Invalid base64 character '!' at offset 10"},
        {std::string("TW\0u", 4), nullptr, "Invalid base64 byte 0x00 at offset 2"},
        {"{\"a\":\"1\"}", nullptr, "Invalid base64 character '{' at offset 0"},
    };
    for (const auto& c : cases) {
        std::string error;
        auto decoded = DecodeBase64(c.encoded, &error);
        if (c.decoded) {
            ASSERT_TRUE(decoded) << c.encoded << ": " << error;
            EXPECT_EQ(*decoded, c.decoded) << c.encoded;
        } else {
            EXPECT_FALSE(decoded) << c.encoded;
            EXPECT_EQ(error, c.error) << c.encoded;
        }
    }
}

TEST(Base64, EncodingRoundTripsEveryByte) {
    std::string bytes;
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(i);
    // The lengths 0, 37, 74 and so on leave 0, 1 and 2 bytes over in turn when divided by 3, so
    // each form of padding is met.
    for (size_t n = 0; n <= bytes.size(); n += 37) {
        const auto part = bytes.substr(0, n);
        EXPECT_EQ(DecodeBase64(EncodeBase64(part)), part) << n;
    }
    EXPECT_EQ(EncodeBase64("陽光"), "6Zm95YWJ");
}

TEST(Utf8, AcceptsWellFormedTextOnly) {
    struct Case {
        std::string bytes;
        bool valid;
        // The offset is that of the sequence's first byte, not of the byte where it breaks: "x"
        // followed by a cut sequence gives 1.
        const char* error;
    } cases[] = {
        {"", true, ""},
        {"plain ascii", true, ""},
        {"陽光毒男 — 香港", true, ""},
        {"\xF0\x9F\x98\x80", true, ""},  // U+1F600
        {"\xF4\x8F\xBF\xBF", true, ""},  // U+10FFFF
        {"ab\xFF", false, "Invalid UTF-8 at byte offset 2"},
        {"\xC0\xAF", false, "Invalid UTF-8 at byte offset 0"},          // overlong '/'
        {"\xE0\x80\xAF", false, "Invalid UTF-8 at byte offset 0"},      // overlong
        {"\xED\xA0\x80", false, "Invalid UTF-8 at byte offset 0"},      // surrogate
        {"\xF4\x90\x80\x80", false, "Invalid UTF-8 at byte offset 0"},  // above U+10FFFF
        {"x\xE9\x99", false, "Invalid UTF-8 at byte offset 1"},         // cut short
        {"\x80", false, "Invalid UTF-8 at byte offset 0"},              // stray continuation
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_EQ(IsValidUtf8(c.bytes, &error), c.valid) << c.bytes;
        EXPECT_EQ(error, c.error) << c.bytes;
    }
}

TEST(Format, GameNumberFormats) {
    // The int64_t values select the form without decimals, while the calls with a double also pass
    // the number of decimals.
    EXPECT_EQ(Grouped(int64_t{0}), "0");
    EXPECT_EQ(Grouped(int64_t{999}), "999");
    EXPECT_EQ(Grouped(int64_t{12000}), "12,000");
    EXPECT_EQ(Grouped(int64_t{-1234567}), "-1,234,567");
    EXPECT_EQ(Grouped(1234.0, 1), "1,234.0");
    EXPECT_EQ(Grouped(-1234567.25, 2), "-1,234,567.25");
    // Rounding comes before grouping, so 999.96 becomes 1000.0 and gains a separator.
    EXPECT_EQ(Grouped(999.96, 1), "1,000.0");
    // Rounds to zero, and a zero result loses its minus sign.
    EXPECT_EQ(Grouped(-0.01, 1), "0.0");
    EXPECT_EQ(Signed(15), "+15");
    EXPECT_EQ(Signed(-3), "-3");
    EXPECT_EQ(Signed(0), "0");
    EXPECT_EQ(ZeroPadded(7, 3), "007");
    EXPECT_EQ(ZeroPadded(1234, 3), "1234");
    // The width counts digits only and the sign comes on top. A longer number, such as 1234 above,
    // is never cut.
    EXPECT_EQ(ZeroPadded(-7, 3), "-007");
}

TEST(Format, LocalTimeUsesTheDeviceTimeZone) {
    setenv("TZ", "Asia/Hong_Kong", 1);
    // Makes the C library read the changed TZ. The timestamp is 13:05 in UTC, and Hong Kong is
    // eight hours ahead, hence 21:05.
    tzset();
    EXPECT_EQ(LocalTime(1551963900.0, "%Y/%m/%d %H:%M"), "2019/03/07 21:05");
    EXPECT_EQ(LocalTime(1551963900.9, "%H:%M"), "21:05");
}
