/*
 * Checks the text path from raw bytes to placed runs: UTF-8 decoding, colour-code parsing, line
 * breaking and the label that ties them together. A measure with fixed widths replaces a real
 * font, so expected widths, positions and breaks can be worked out by hand. The table tests
 * compare literal inputs with literal results. The breaking test flattens a layout to plain
 * strings and looks at where lines split, while the run test checks position and colour.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Label.h"
#include "engine/ui/RichText.h"
#include "engine/ui/TextLayout.h"
#include "engine/ui/Utf8.h"

using namespace engine::ui;

namespace {

// Every character is 10 px wide (a wide one 20 px), lines 12 px apart.
class FixedMeasure : public TextMeasure {
public:
    // The loop has no step of its own because Utf8::Next moves pos forward; a call that left pos
    // where it was would hang here. "ab一" measures 10 + 10 + 20 = 40.
    float Width(std::string_view text, int) override {
        float w = 0;
        for (size_t pos = 0; pos < text.size();) w += Utf8::Next(text, pos) > 0x2E80 ? 20.f : 10.f;
        return w;
    }
    float LineHeight(int) override { return 12; }
};

// Joins the runs of each line, so colour changes inside a line vanish from the result: a plain
// "得到" and a red "一百" come back as "得到一百". Tests that care about runs must build the layout
// themselves.
std::vector<std::string> Lines(std::string_view text, float width) {
    FixedMeasure measure;
    auto layout = TextLayout::Build(RichText::Parse(text), measure, 20, width, true);
    std::vector<std::string> lines;
    for (const auto& line : layout.lines) {
        std::string s;
        for (const auto& run : line.runs) s += run.text;
        lines.push_back(s);
    }
    return lines;
}

}  // namespace

TEST(RichText, ColourCodesSplitTheTextIntoSpans) {
    const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    struct Case {
        const char* text;
        // An empty colour means that the span has no colour code in force, which is different from
        // a span coloured like its surroundings.
        std::vector<RichText::Span> spans;
    } cases[] = {
        {"平常", {{"平常", std::nullopt}}},
        {"得到[c][ff0000]100[/c]元", {{"得到", std::nullopt}, {"100", red}, {"元", std::nullopt}}},
        {"[c][ff0000]紅[0000ff]藍[/c]常", {{"紅", red}, {"藍", blue}, {"常", std::nullopt}}},
        {"[ff0000]紅[-]常", {{"紅", red}, {"常", std::nullopt}}},
        // What is not a code stays as written.
        {"[c][ff00zz]x[/c]", {{"[ff00zz]x", std::nullopt}}},
        {"a[b]c [1] [", {{"a[b]c [1] [", std::nullopt}}},
        {"[/c][-]尾", {{"尾", std::nullopt}}},  // stray closes do nothing
        {"[c][ff0000]未完", {{"未完", red}}},   // an open code runs to the end
    };
    for (const auto& c : cases) {
        auto spans = RichText::Parse(c.text);
        // This has to be an ASSERT: the loop below indexes the expected spans by the parsed count
        // and would read past their end if the parser gave more.
        ASSERT_EQ(spans.size(), c.spans.size()) << c.text;
        for (size_t i = 0; i < spans.size(); ++i) {
            EXPECT_EQ(spans[i].text, c.spans[i].text) << c.text;
            EXPECT_EQ(spans[i].color.has_value(), c.spans[i].color.has_value()) << c.text;
            // The EXPECT above does not stop the test, so both optionals are checked again before
            // they are dereferenced.
            if (spans[i].color && c.spans[i].color) {
                EXPECT_EQ(*spans[i].color, *c.spans[i].color) << c.text;
            }
        }
    }
    EXPECT_EQ(RichText::Plain("得到[c][ff0000]100[/c]元"), "得到100元");
}

TEST(TextLayout, LinesBreakBetweenWideCharactersAndAtSpaces) {
    // Marks count as wide characters too. "一二三，四五" at 60 px fits "一二三" exactly, but the comma
    // would then start the next line, so "三" moves down with it: "一二" is 40 px, "三，四" is 60 px and
    // "五" is left over.
    struct Case {
        const char* text;
        float width;
        std::vector<std::string> lines;
    } cases[] = {
        {"一二三四五六", 80, {"一二三四", "五六"}},
        {"一二三，四五", 60, {"一二", "三，四", "五"}},  // no line starts with a closing mark
        {"一二「三四", 60, {"一二", "「三四"}},          // an opening mark stays with what follows
        {"hello world", 60, {"hello", "world"}},         // the space at the break goes
        {"abcdefghij", 40, {"abcd", "efgh", "ij"}},      // a word wider than the line is cut
        {"第一行\n第二行", 200, {"第一行", "第二行"}},
        {"得到[c][ff0000]一百[/c]元現金", 80, {"得到一百", "元現金"}},
        {"", 80, {""}},
    };
    // Empty text must still give one empty line, not an empty list.
    for (const auto& c : cases) EXPECT_EQ(Lines(c.text, c.width), c.lines) << c.text;
}

TEST(TextLayout, RunsKeepTheirColourAndPosition) {
    FixedMeasure measure;
    // "ab" takes 20 px, so "cd" starts at x 20 and "e" at x 40, and the line ends at 50. The width
    // of 0 must not cause a break when the last argument is false.
    auto layout = TextLayout::Build(RichText::Parse("ab[c][ff0000]cd[/c]e"), measure, 20, 0, false);
    ASSERT_EQ(layout.lines.size(), 1u);
    const auto& runs = layout.lines[0].runs;
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[1].text, "cd");
    EXPECT_EQ(runs[1].x, 20);
    EXPECT_EQ(runs[2].x, 40);
    EXPECT_TRUE(runs[1].color.has_value());
    EXPECT_EQ(layout.lines[0].width, 50);
    EXPECT_EQ(layout.Height(), 12);
}

TEST(Utf8, MalformedInputNeverStallsOrOverruns) {
    struct Case {
        // "a\x80" and "b" are separate literals because a hex escape swallows every hex digit
        // after it; "\x80b" would be read as a single escape.
        std::string bytes;
        // Counts characters, with each byte that cannot be decoded counting as one. The three
        // surrogate bytes therefore give length 3 and three replacement characters of three bytes
        // each.
        size_t length;
        std::string sanitized;
    } cases[] = {
        {"中文", 2, "中文"},
        {"\xE4\xB8", 2, "\xEF\xBF\xBD\xEF\xBF\xBD"},  // truncated sequence
        {"a\x80"
         "b",
         3,
         "a\xEF\xBF\xBD"
         "b"},                                                        // stray continuation byte
        {"\xC0\xAF", 2, "\xEF\xBF\xBD\xEF\xBF\xBD"},                  // overlong '/'
        {"\xED\xA0\x80", 3, "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate
        {"\xF0\x9F\x98\x80", 1, "\xF0\x9F\x98\x80"},                  // outside the BMP
        {"\xEF\xBF\xBD", 1, "\xEF\xBF\xBD"},                          // a written U+FFFD
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Utf8::Length(c.bytes), c.length);
        EXPECT_EQ(Utf8::Sanitize(c.bytes), c.sanitized);
        // Input is valid exactly when sanitizing leaves it unchanged. A U+FFFD that was really
        // written passes, even though it looks like the result of a replacement.
        EXPECT_EQ(Utf8::IsValid(c.bytes), c.sanitized == c.bytes) << c.sanitized;
    }
    // The lone lead byte comes off as a character of its own: the first PopBack removes one byte,
    // the second the three bytes of "字".
    std::string text = "名字\xE4";
    EXPECT_TRUE(Utf8::PopBack(text));
    EXPECT_EQ(text, "名字");
    EXPECT_TRUE(Utf8::PopBack(text));
    EXPECT_EQ(text, "名");
    EXPECT_EQ(Utf8::Prefix("一二三", 2), "一二");
}

TEST(Label, LaysOutItsLatestTextWithItsColourCodes) {
    FixedMeasure measure;
    Label label;
    label.wrap = false;
    label.SetText("ab[c][ff0000]cd[/c]");
    label.SetText("xy[c][00ff00]z[/c]");  // replaced before it was ever laid out
    // Held by reference, so the checks on it are finished before the next SetText and Layout,
    // which may rebuild what it refers to.
    const auto& first = label.Layout(measure);
    ASSERT_EQ(first.lines.size(), 1u);
    ASSERT_EQ(first.lines[0].runs.size(), 2u);
    EXPECT_EQ(first.lines[0].runs[0].text, "xy");
    EXPECT_EQ(first.lines[0].runs[1].text, "z");
    EXPECT_EQ(first.lines[0].runs[1].color, (Color{0, 1, 0, 1}));

    // Changing the text after a layout must produce a new one, and the green of the old text must
    // not carry over.
    label.SetText("plain");
    const auto& second = label.Layout(measure);
    ASSERT_EQ(second.lines.size(), 1u);
    ASSERT_EQ(second.lines[0].runs.size(), 1u);
    EXPECT_EQ(second.lines[0].runs[0].text, "plain");
    EXPECT_FALSE(second.lines[0].runs[0].color.has_value());

    label.SetText("a\x80");
    EXPECT_EQ(label.text(), "a\xEF\xBF\xBD");
}
