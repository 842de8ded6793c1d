#include <gtest/gtest.h>

#include "engine/json/JsonNode.h"
#include "engine/json/JsonParser.h"

using engine::json::JsonNode;
using engine::json::Parse;
using engine::json::ParseError;
using engine::json::ParseLimits;

TEST(JsonNode, SerialisesInTheSaveFormat) {
    struct Case {
        const char* input;
        const char* expected;
    } cases[] = {
        {R"({"a":1,"b":["x","y"]})", R"({"a":"1", "b":[ "x", "y" ]})"},
        {R"({})", R"({})"},
        {R"([])", R"([  ])"},
        {R"({"n":-0.50e3,"t":true,"z":null})", R"({"n":"-0.50e3", "t":"true", "z":"null"})"},
        {R"(["\"\\\/\b\f\n\r\t\u0001"])", R"([ "\"\\/\b\f\n\r\t\u0001" ])"},
        {R"({"名":"陽光\u6bd2男"})", R"({"名":"陽光毒男"})"},
        {R"({"a":{"b":{"c":[]}}})", R"({"a":{"b":{"c":[  ]}}})"},
    };
    for (const auto& c : cases) {
        ParseError error;
        auto node = Parse(c.input, &error);
        ASSERT_TRUE(node) << c.input << ": " << error.ToString();
        EXPECT_EQ(node->ToString(), c.expected) << c.input;
        // The format reads back to the same text.
        auto again = Parse(node->ToString());
        ASSERT_TRUE(again);
        EXPECT_EQ(again->ToString(), c.expected);
    }
}

TEST(JsonNode, AbsentPlaceholdersCreateTheirPathOnWrite) {
    auto root = JsonNode::MakeObject();
    auto c = root->Get("a")->Get("b");
    EXPECT_TRUE(c->IsAbsent());
    EXPECT_EQ(root->Count(), 0u);  // looking creates nothing
    c->Set("c", JsonNode::MakeLeaf("1"));
    EXPECT_EQ(root->ToString(), R"({"a":{"b":{"c":"1"}}})");
    // The placeholder became the real node: further writes land in the same object.
    c->Set("d", JsonNode::MakeLeaf("2"));
    EXPECT_EQ(root->ToString(), R"({"a":{"b":{"c":"1", "d":"2"}}})");
}

TEST(JsonNode, LookupsByNameAndPosition) {
    auto root = Parse(R"({"x":"1","y":["p","q"],"z":"3"})");
    ASSERT_TRUE(root);
    EXPECT_EQ(root->At(1)->At(1)->Value(), "q");     // positions follow insertion order
    EXPECT_EQ(root->At(3), nullptr);                 // beyond an object's members: nothing
    EXPECT_TRUE(root->Get("y")->At(5)->IsAbsent());  // beyond an array: a placeholder
    EXPECT_TRUE(root->Get("y")->Get("name")->IsAbsent());
    EXPECT_EQ(root->Get("x")->Get("k"), nullptr);  // a member of a leaf: nothing
    EXPECT_TRUE(root->Get("nope")->Get("deeper")->At(2)->IsAbsent());
    EXPECT_EQ(root->Get("y")->Value(), "");

    // Storing under a name in an array appends.
    root->Get("y")->Set("whatever", JsonNode::MakeLeaf("r"));
    EXPECT_EQ(root->Get("y")->Count(), 3u);
    EXPECT_EQ(root->Get("y")->At(2)->Value(), "r");
}

TEST(JsonNode, LargeObjectsKeepOrderAndFindMembers) {
    auto root = JsonNode::MakeObject();
    for (int i = 0; i < 100; ++i) root->Set("k" + std::to_string(i), JsonNode::MakeLeaf(std::to_string(i)));
    root->Set("k50", JsonNode::MakeLeaf("replaced"));
    EXPECT_EQ(root->Count(), 100u);
    EXPECT_EQ(root->Get("k50")->Value(), "replaced");
    EXPECT_EQ(root->At(50)->Value(), "replaced");
    EXPECT_TRUE(root->Remove("k0"));
    EXPECT_EQ(root->Get("k99")->Value(), "99");
    EXPECT_EQ(root->KeyAt(0), "k1");
}

TEST(JsonParser, RejectsWithLineAndColumn) {
    struct Case {
        const char* input;
        size_t line, column;
    } cases[] = {
        {"{\"a\":1,}", 1, 8}, {"{\n  \"a\": tru\n}", 2, 11}, {"[1,\n2,\n\"陽光\n]", 3, 4}, {"", 1, 1},
        {"[1] x", 1, 5},
    };
    for (const auto& c : cases) {
        ParseError error;
        EXPECT_FALSE(Parse(c.input, &error)) << c.input;
        EXPECT_EQ(error.line, c.line) << c.input << " -> " << error.ToString();
        EXPECT_EQ(error.column, c.column) << c.input << " -> " << error.ToString();
    }
}

TEST(JsonParser, CapsDepthAndSize) {
    ParseLimits limits;
    limits.maxDepth = 8;
    ParseError error;
    EXPECT_TRUE(Parse("[[[[[[[[]]]]]]]]", &error, limits)) << error.ToString();
    EXPECT_FALSE(Parse("[[[[[[[[[]]]]]]]]]", &error, limits));
    EXPECT_NE(error.message.find("nesting"), std::string::npos);
    limits.maxBytes = 4;
    EXPECT_FALSE(Parse("[1,2]", &error, limits));
    EXPECT_FALSE(Parse(std::string_view("[1]\0[2]", 7), &error));
}
