// A top-level array parsed in two halves must give exactly what the parse in
// one piece gives: the same tree, the same verdict, and for Parse the same
// error at the same place in the whole text. Every case here forces the split
// (splitFrom 0) and compares it with the whole parse (splitFrom never).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "engine/json/JsonParser.h"
#include "engine/resources/Resources.h"
#include "engine_json/ConformanceSuite.h"

namespace fs = std::filesystem;
using engine::json::ParseError;
using engine::json::ParseLimits;

namespace {

ParseLimits Split(size_t maxDepth = 512) {
    ParseLimits limits;
    limits.maxDepth = maxDepth;
    limits.splitFrom = 0;
    return limits;
}

ParseLimits Whole(size_t maxDepth = 512) {
    ParseLimits limits = Split(maxDepth);
    limits.splitFrom = std::numeric_limits<size_t>::max();
    return limits;
}

// Both entry points, split, against the whole parse of the same text.
void ExpectSameAsWhole(const std::string& text, const std::string& name, size_t maxDepth = 512) {
    ParseError wholeError, splitError;
    auto whole = engine::json::Parse(text, &wholeError, Whole(maxDepth));
    auto split = engine::json::Parse(text, &splitError, Split(maxDepth));
    ASSERT_EQ(bool(split), bool(whole)) << name;
    if (whole) {
        EXPECT_EQ(split->ToString(), whole->ToString()) << name;
    } else {
        EXPECT_EQ(splitError.ToString(), wholeError.ToString()) << name;
    }
    ParseError ownedError;
    auto owned = engine::json::ParseOwned(text, &ownedError, Split(maxDepth));
    ASSERT_EQ(bool(owned), bool(whole)) << name;
    if (owned) {
        EXPECT_EQ(owned->ToString(), whole->ToString()) << name;
    } else {
        EXPECT_FALSE(ownedError.message.empty()) << name;
    }
}

}  // namespace

TEST(JsonSplitParse, ConformanceSuiteComesOutAsWhole) {
    if (!fs::is_directory(ConformanceSuiteDir()))
        GTEST_SKIP() << "no conformance suite at " << ConformanceSuiteDir();
    for (const auto& entry : fs::directory_iterator(ConformanceSuiteDir())) {
        auto text = engine::ReadFile(entry.path());
        ASSERT_TRUE(text);
        ExpectSameAsWhole(*text, entry.path().filename().string());
    }
}

// Texts whose cut (the first top-level comma in the second half) lands where a
// scan that misread strings, or a join that trusted two valid halves, would go wrong.
TEST(JsonSplitParse, CutsNearStringsAndEmptyHalves) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"commas and brackets in strings", R"([{"a":"x"},{"b":"],[,{"},{"c":", \" ]"},{"d":"\\"},1,2])"},
        {"escaped backslash before the quote", R"(["a","b\\",  "c\\\\", "d\"e,f", "g"])"},
        {"nested arrays across the middle", R"([[1,[2,3]],[4,[5,[6,7]]],[8],9])"},
        {"numbers keep their text", R"([1.50, -0, 1e+02, 2E-3, 100000000000000000000001])"},
        {"empty head half", "[" + std::string(20, ' ') + ",1]"},
        {"empty tail half (trailing comma)", "[1" + std::string(20, ' ') + ",]"},
        {"two commas at the cut", R"([1,2,3,4,,5])"},
        {"unterminated string in the tail", R"([1,2,3,4,"5])"},
        {"garbage after the array", R"([1,2,3,4,5] x)"},
        {"object at the top", R"({"a":1,"b":2,"c":3,"d":4})"},
        {"array closed before the middle", R"([1] ,                 2])"},
        {"fault on a later line", "[1,\n2,\n3,\n4,\n5,\n6,\n7 8,\n9]"},
    };
    for (const auto& [name, text] : cases) ExpectSameAsWhole(text, name);
}

TEST(JsonSplitParse, ErrorsAreTheWholeTextsOwn) {
    // Too deep only in the second half: the cap and the position hold there too.
    const std::string deep = "[1,\n2,\n3,\n" + std::string(10, '[') + std::string(10, ']') + "]";
    ExpectSameAsWhole(deep, "deep tail", 8);
    ParseError error;
    EXPECT_FALSE(engine::json::Parse(deep, &error, Split(8)));
    EXPECT_EQ(error.line, 4u);
    EXPECT_NE(error.message.find("nesting deeper than 8"), std::string::npos) << error.message;
}

TEST(JsonSplitParse, JoinedTreeOutlivesTheTextAndTheRoot) {
    std::string text = "[";
    for (int i = 0; i < 400; ++i) {
        if (i) text += ",\n";
        text += R"({"id":"r)" + std::to_string(i) + R"(","w":)" + std::to_string(i) +
                R"(.0,"t":"\u6f22\n\"q\""})";
    }
    text += "]";
    ExpectSameAsWhole(text, "records");
    engine::json::NodePtr last;
    {
        auto root = engine::json::ParseOwned(text, nullptr, Split());
        ASSERT_TRUE(root);
        ASSERT_EQ(root->Count(), 400u);
        last = root->At(399);
    }
    text.clear();
    text.shrink_to_fit();
    // An element of the second half, held after its root and the text are gone.
    EXPECT_EQ(last->Get("id")->Value(), "r399");
    EXPECT_EQ(last->Get("w")->Value(), "399.0");
    EXPECT_EQ(last->Get("t")->Value(), "\xe6\xbc\xa2\n\"q\"");
}
