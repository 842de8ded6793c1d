// A deferred parse checks the whole text at once but builds each element of
// the top-level array only when it is first used. Whatever is asked of it, it
// must answer as the whole parse of the same text answers, and the text must
// go once every element is built. Every case forces the deferral (deferFrom 0).
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/json/DeferredElements.h"
#include "engine/json/JsonParser.h"
#include "engine/json/JsonScan.h"
#include "engine/log/Log.h"
#include "engine/resources/Resources.h"
#include "engine/text/Utf8.h"
#include "engine_json/ConformanceSuite.h"

namespace fs = std::filesystem;
using engine::json::NodePtr;
using engine::json::ParseError;
using engine::json::ParseLimits;

namespace {

ParseLimits Deferring(size_t maxDepth = 512) {
    ParseLimits limits;
    limits.maxDepth = maxDepth;
    limits.deferFrom = 0;
    return limits;
}

NodePtr Deferred(const std::string& text, ParseError* error = nullptr, size_t maxDepth = 512) {
    return engine::json::ParseDeferred(text, "test", error, Deferring(maxDepth));
}

NodePtr Whole(const std::string& text, ParseError* error = nullptr, size_t maxDepth = 512) {
    ParseLimits limits;
    limits.maxDepth = maxDepth;
    return engine::json::Parse(text, error, limits);
}

const std::string kRecords =
    R"([{"id":"a","name":"{[\"]}","n":[1,[2,[3]]],"e":{}}, [], {"id":"b","t":"\\\"\u6f22\ud83d\ude00"},)"
    "\n  "
    R"([{"x":-0.5e-3},[],"]"], {"id":"c","w":1.50,"list":[true,false,null]}])";

}  // namespace

// The same tree, element by element and whole, for texts whose elements' ends a scan could misread.
TEST(JsonDeferredParse, ElementsComeOutAsTheWholeParse) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"brackets, quotes and escapes in strings",
         R"([{"a":"x]"},{"b":"],[,{"},{"c":", \" ]"},{"d":"\\"}])"},
        {"nested arrays", R"([[1,[2,3]],[4,[5,[6,7]]],[[[]]],[8]])"},
        {"numbers keep their text",
         R"([{"n":1.50},{"n":-0},{"n":1e+02},{"n":2E-3},{"n":123456789012345678}])"},
        {"empty objects and arrays", R"([{},[],{"a":{}},{"b":[]}])"},
        {"leaves at the top", R"(["s",1,true,null,{"a":"1"},"\u00e9\n",-2.5,false])"},
        {"spaces and lines between", "[\n  {\"a\" : \"1\"} ,\r\n\t[ 1 , 2 ]\n]\n"},
        {"repeated member names", R"([{"a":"1","b":"2","a":"3"}])"},
        {"records", kRecords},
        {"an empty array", "[]"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        const NodePtr whole = Whole(text), deferred = Deferred(text);
        ASSERT_TRUE(whole);
        ASSERT_TRUE(deferred);
        ASSERT_EQ(deferred->Count(), whole->Count());
        for (size_t i = 0; i < whole->Count(); ++i) {
            const NodePtr element = deferred->At(static_cast<long long>(i));
            EXPECT_EQ(element->kind(), whole->At(static_cast<long long>(i))->kind()) << i;
            EXPECT_EQ(element->ToString(), whole->At(static_cast<long long>(i))->ToString()) << i;
        }
        EXPECT_EQ(deferred->ToString(), whole->ToString());
        EXPECT_EQ(deferred->UnbuiltElements(), 0u);
        EXPECT_EQ(deferred->HeldTextBytes(), 0u);
    }
}

// Every file of the conformance suite: the same verdict as the whole parse, and the same tree; the
// same verdict and error from Check. A text the scan passes must also be one the parser takes (the
// scan may only be the stricter).
TEST(JsonDeferredParse, ConformanceSuiteGetsTheWholeParsesVerdict) {
    if (!fs::is_directory(ConformanceSuiteDir()))
        GTEST_SKIP() << "no conformance suite at " << ConformanceSuiteDir();
    for (const auto& entry : fs::directory_iterator(ConformanceSuiteDir())) {
        const std::string name = entry.path().filename().string();
        auto text = engine::ReadFile(entry.path());
        ASSERT_TRUE(text);
        const NodePtr whole = Whole(*text);
        const NodePtr deferred = Deferred(*text);
        ASSERT_EQ(bool(deferred), bool(whole)) << name;
        ParseError wholeError, checkError;
        Whole(*text, &wholeError);
        EXPECT_EQ(engine::json::Check(*text, &checkError), bool(whole)) << name;
        EXPECT_EQ(checkError.ToString(), wholeError.ToString()) << name;
        if (whole) {
            EXPECT_EQ(deferred->ToString(), whole->ToString()) << name;
        }
        // The scan takes only what the parser's first check passed: UTF-8 without NUL bytes.
        if (text->find('\0') != std::string::npos ||
            engine::text::FirstInvalidUtf8(*text) != std::string::npos)
            continue;
        std::string padded = *text + std::string(engine::json::kParsePadding, '\0');
        if (engine::json::ScanJson(std::string_view(padded.data(), text->size()), 512) && !whole) {
            ADD_FAILURE() << name << ": passed the scan, refused by the parser";
        }
    }
}

// Refusals at once, with the whole parse's message and the caps; ParseOwned's rule of no
// position after an in-place parse holds as well.
TEST(JsonDeferredParse, ABadTextIsRefusedWhole) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"unterminated string in a late element", "[{\"a\":\"1\"},\n{\"b\":\"2}]"},
        {"garbage after the array", R"([{"a":"1"}] x)"},
        {"a missing comma", R"([{"a":"1"} {"b":"2"}])"},
        {"a bad escape", R"([{"a":"\x"}])"},
        {"a lone high surrogate", R"([{"a":"\ud83d"}])"},
        {"a control byte in a string", "[{\"a\":\"1\t\"}]"},
        {"invalid UTF-8", "[{\"a\":\"\xc3\x28\"}]"},
        {"a trailing comma", R"([{"a":"1"},])"},
    };
    for (const auto& [name, text] : cases) {
        SCOPED_TRACE(name);
        ParseError error;
        EXPECT_FALSE(Deferred(text, &error));
        EXPECT_FALSE(error.message.empty());
        EXPECT_FALSE(Whole(text));
    }
    // The depth cap is the whole text's: one level below it passes, the cap itself does not.
    const std::string deep = "[{\"a\":" + std::string(6, '[') + std::string(6, ']') + "}]";
    EXPECT_TRUE(Deferred(deep, nullptr, 8));
    ParseError error;
    EXPECT_FALSE(Deferred(deep, &error, 7));
    EXPECT_NE(error.message.find("nesting deeper than 7"), std::string::npos) << error.message;
    EXPECT_FALSE(Whole(deep, nullptr, 7));
}

// Each way in, first on an element nothing has touched: the answer and the tree after it are those
// of the same step on the whole parse.
TEST(JsonDeferredParse, EveryStepOnAnUntouchedElementActsAsOnAParsedOne) {
    using Step = std::function<std::string(const NodePtr& root)>;
    const std::vector<std::pair<std::string, Step>> steps = {
        {"Count", [](const NodePtr& r) { return std::to_string(r->At(0)->Count()); }},
        {"Get", [](const NodePtr& r) { return r->At(0)->Get("name")->Value(); }},
        {"At", [](const NodePtr& r) { return r->At(3)->At(0)->ToString(); }},
        {"FindMember", [](const NodePtr& r) { return r->At(2)->FindMember("t")->Value(); }},
        {"FindChild", [](const NodePtr& r) { return r->At(3)->FindChild(2)->Value(); }},
        {"Children",
         [](const NodePtr& r) {
             std::string out;
             for (const auto& child : r->At(0)->Children()) out += child->ToString() + ";";
             return out;
         }},
        {"Keys",
         [](const NodePtr& r) {
             std::string out;
             for (const auto& key : r->At(4)->Keys()) out += key + ";";
             return out;
         }},
        {"KeyAt", [](const NodePtr& r) { return r->At(4)->KeyAt(1); }},
        {"ToString", [](const NodePtr& r) { return r->At(2)->ToString(); }},
        {"Clone of the root", [](const NodePtr& r) { return r->Clone()->ToString(); }},
        {"Clone of an element",
         [](const NodePtr& r) {
             const NodePtr copy = r->At(0)->Clone();
             copy->Set("id", engine::json::JsonNode::MakeLeaf("changed"));
             return copy->ToString();
         }},
        {"Set",
         [](const NodePtr& r) { return r->At(0)->Set("id", engine::json::JsonNode::MakeLeaf("z")), ""; }},
        {"SetLeaf",
         [](const NodePtr& r) {
             engine::json::JsonNode::MemberHint hint;
             r->At(4)->SetLeaf("w", "2", hint);
             r->At(4)->SetLeaf("new", "3", hint);
             return "";
         }},
        {"Add to an array",
         [](const NodePtr& r) { return r->At(1)->Add(engine::json::JsonNode::MakeLeaf("x")), ""; }},
        {"Remove", [](const NodePtr& r) { return std::to_string(r->At(0)->Remove("n")); }},
        {"a write through a placeholder",
         [](const NodePtr& r) {
             r->At(2)->Get("missing")->Set("deep", engine::json::JsonNode::MakeLeaf("v"));
             return r->At(2)->Get("missing")->ToString();
         }},
        {"a placeholder read",
         [](const NodePtr& r) { return std::to_string(r->At(4)->Get("none")->IsAbsent()); }},
    };
    for (const auto& [name, step] : steps) {
        SCOPED_TRACE(name);
        const NodePtr whole = Whole(kRecords), deferred = Deferred(kRecords);
        ASSERT_TRUE(deferred);
        ASSERT_EQ(deferred->UnbuiltElements(), 5u);
        EXPECT_EQ(step(deferred), step(whole));
        EXPECT_EQ(deferred->ToString(), whole->ToString());
    }
}

// The text is held while an element is unbuilt, and let go with the last one; an element held
// alone still builds after its root is gone.
TEST(JsonDeferredParse, TheTextGoesOnceEveryElementIsBuilt) {
    NodePtr last;
    {
        const NodePtr root = Deferred(kRecords);
        ASSERT_TRUE(root);
        EXPECT_GE(root->HeldTextBytes(), kRecords.size());
        EXPECT_TRUE(root->At(0)->IsObject());  // the kind, without building
        EXPECT_EQ(root->UnbuiltElements(), 5u);
        for (long long i = 0; i < 4; ++i) root->At(i)->Count();
        EXPECT_EQ(root->UnbuiltElements(), 1u);
        EXPECT_GT(root->HeldTextBytes(), 0u);
        last = root->At(4);
    }
    EXPECT_EQ(last->Get("w")->Value(), "1.50");
    EXPECT_EQ(last->UnbuiltElements(), 0u);
    EXPECT_EQ(last->HeldTextBytes(), 0u);
    EXPECT_EQ(last->ToString(), R"({"id":"c", "w":"1.50", "list":[ "true", "false", "null" ]})");
}

// Small texts, and roots other than an array, parse as ParseOwned does, with nothing deferred.
TEST(JsonDeferredParse, OnlyALargeArrayIsDeferred) {
    const NodePtr small = engine::json::ParseDeferred(kRecords, "test");
    ASSERT_TRUE(small);
    EXPECT_EQ(small->UnbuiltElements(), 0u);
    EXPECT_EQ(small->HeldTextBytes(), 0u);
    const NodePtr object = Deferred(R"({"a":[{"b":"1"}]})");
    ASSERT_TRUE(object);
    EXPECT_EQ(object->HeldTextBytes(), 0u);
    EXPECT_EQ(object->ToString(), R"({"a":[ {"b":"1"} ]})");
}

// A span that does not parse when built (only damaged memory could make one, after the check) is
// logged with the text's label and its place, and reads as an empty object.
TEST(JsonDeferredParse, AnElementThatFailsLaterReadsAsAnEmptyObject) {
    engine::Log::SetEcho(false);
    engine::Log::ClearRecent();
    std::string text = R"([{"a":"1"},{"b":},[1]])";
    const std::vector<engine::json::ElementSpan> spans = {{1, 9}, {11, 6}, {18, 3}};
    text.append(engine::json::kParsePadding, '\0');
    const NodePtr root = engine::json::DeferredElements::MakeRoot(text, spans, "Dataset damaged", 512);
    ASSERT_EQ(root->Count(), 3u);
    EXPECT_EQ(root->At(1)->Count(), 0u);
    EXPECT_TRUE(root->At(1)->IsObject());
    EXPECT_EQ(root->At(1)->ToString(), "{}");
    EXPECT_EQ(root->ToString(), R"([ {"a":"1"}, {}, [ "1" ] ])");
    const auto lines = engine::Log::Recent();
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back().level, engine::Log::Level::Error);
    EXPECT_EQ(lines.back().text.rfind("Dataset damaged: the element at byte 11 does not parse", 0), 0u)
        << lines.back().text;
}
