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
        // Escapes inside and at the edges of eight-byte runs, beside multi-byte text.
        {R"(["abcdefgh\"ijklmno\\pqrstuvw\u001fxyz陽光毒男陽光毒男\n"])",
         R"([ "abcdefgh\"ijklmno\\pqrstuvw\u001fxyz陽光毒男陽光毒男\n" ])"},
        {R"(["陽光毒男陽光毒男陽光毒男\u007f~ !"])", "[ \"陽光毒男陽光毒男陽光毒男\x7f~ !\" ]"},
        // Short texts (one pass) with an escape first, inside, last, and either side of the cut.
        {R"({"\"k":"ab\ncd", "k\\":"abcdefghijklmnopqrstuvw\t", "k":"abcdefghijklmnopqrstuvwx\u0002"})",
         R"({"\"k":"ab\ncd", "k\\":"abcdefghijklmnopqrstuvw\t", "k":"abcdefghijklmnopqrstuvwx\u0002"})"},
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

TEST(JsonNode, LargeObjectsTellApartNamesAlikeAtBothEnds) {
    // Same length, same first and last eight bytes: only the middle differs.
    auto root = JsonNode::MakeObject();
    for (char c = 'a'; c <= 'z'; ++c)
        root->Set(std::string("workPerf") + c + "ormanceExtra", JsonNode::MakeLeaf(std::string(1, c)));
    root->Add(JsonNode::MakeLeaf("unnamed 1"));
    root->Add(JsonNode::MakeLeaf("unnamed 2"));
    for (char c = 'a'; c <= 'z'; ++c)
        EXPECT_EQ(root->Get(std::string("workPerf") + c + "ormanceExtra")->Value(), std::string(1, c)) << c;
    EXPECT_TRUE(root->Get("workPerf_ormanceExtra")->IsAbsent());
    EXPECT_TRUE(root->Get("workPerf")->IsAbsent());
    EXPECT_EQ(root->Get("")->Value(), "unnamed 1");  // the first of a repeated name
    EXPECT_TRUE(root->Remove("workPerfmormanceExtra"));
    EXPECT_EQ(root->FindMember("workPerfmormanceExtra"), nullptr);
    EXPECT_EQ(root->Get("workPerfnormanceExtra")->Value(), "n");
    EXPECT_EQ(root->KeyAt(12), "workPerfnormanceExtra");  // later members moved up
}

// A note of where a member was found answers the same as a fresh search
// whatever happened to the object, and whichever object or name it is used with.
TEST(JsonNode, MemberHintsNeverAnswerAnotherMember) {
    auto a = Parse(R"({"x":"1","y":"2","z":"3"})");
    auto b = Parse(R"({"z":"b3","y":"b2"})");
    ASSERT_TRUE(a && b);
    JsonNode::MemberHint hint;
    EXPECT_EQ(a->FindMember("z", hint)->Value(), "3");
    EXPECT_EQ(b->FindMember("z", hint)->Value(), "b3");  // another object
    EXPECT_EQ(b->FindMember("y", hint)->Value(), "b2");  // another name
    EXPECT_EQ(a->FindMember("z", hint)->Value(), "3");
    EXPECT_TRUE(a->Remove("x"));  // the member moves up
    EXPECT_EQ(a->FindMember("z", hint)->Value(), "3");
    EXPECT_TRUE(a->Remove("z"));
    EXPECT_EQ(a->FindMember("z", hint), nullptr);
    a->Set("z", JsonNode::MakeLeaf("again"));
    EXPECT_EQ(a->FindMember("z", hint)->Value(), "again");
    // Unnamed members: always the first.
    a->Add(JsonNode::MakeLeaf("first"));
    a->Add(JsonNode::MakeLeaf("second"));
    EXPECT_EQ(a->FindMember("", hint)->Value(), "first");
    a->Remove("y");
    EXPECT_EQ(a->FindMember("", hint)->Value(), "first");
}

TEST(JsonParser, RejectsWithLineAndColumn) {
    struct Case {
        const char* input;
        size_t line, column;
    } cases[] = {
        {"{\"a\":1,}", 1, 8},
        {"{\n  \"a\": tru\n}", 2, 11},
        {"[1,\n2,\n\"陽光\n]", 3, 4},
        {"", 1, 1},
        {"[1] x", 1, 5},
        // Invalid UTF-8 inside a string: a byte no character starts with, a truncated sequence,
        // overlong forms, an encoded surrogate.
        {"[\"\xff\"]", 1, 3},
        {"{\"名\":\n \"陽\xe5\x85\"}", 2, 4},
        {"[\"\xc0\xaf\"]", 1, 3},
        {"[\"\xe0\x80\xaf\"]", 1, 3},
        {"[\"中\xed\xa0\x80\"]", 1, 4},
    };
    for (const auto& c : cases) {
        ParseError error;
        EXPECT_FALSE(Parse(c.input, &error)) << c.input;
        EXPECT_EQ(error.line, c.line) << c.input << " -> " << error.ToString();
        EXPECT_EQ(error.column, c.column) << c.input << " -> " << error.ToString();
        // Parsed where it stands, the same fault is found; a syntax error's place is not told.
        ParseError owned;
        EXPECT_FALSE(engine::json::ParseOwned(c.input, &owned)) << c.input;
        EXPECT_EQ(owned.message, error.message) << c.input;
        if (owned.line != 0) {
            EXPECT_EQ(owned.ToString(), error.ToString()) << c.input;
        }
    }
}

TEST(JsonParser, CapsDepthAndSize) {
    ParseLimits limits;
    limits.maxDepth = 8;
    ParseError error;
    EXPECT_TRUE(Parse("[[[[[[[[]]]]]]]]", &error, limits)) << error.ToString();
    EXPECT_FALSE(Parse("[[[[[[[[[]]]]]]]]]", &error, limits));
    EXPECT_NE(error.message.find("nesting"), std::string::npos);
    limits.maxBytes = 5;
    EXPECT_TRUE(Parse("[1,2]", &error, limits)) << error.ToString();
    EXPECT_FALSE(Parse("[1,2 ]", &error, limits));
    EXPECT_NE(error.message.find("limit of 5"), std::string::npos) << error.ToString();
    EXPECT_FALSE(Parse(std::string_view("[1]\0[2]", 7), &error));
}

TEST(JsonNode, NodesSharedAcrossDocumentsOutliveTheirSource) {
    auto save = Parse(R"({"name":"陳大文","styles":[]})");
    auto styles = save->Get("styles");
    {
        auto content = Parse(R"([{"id":"wingChun","level":"1"},{"id":"artOfWar"}])");
        styles->Add(content->At(0));
        save->Set("best", content->At(1));
    }  // the content's root is gone; its nodes live on where they were set
    EXPECT_EQ(save->ToString(),
              R"({"name":"陳大文", "styles":[ {"id":"wingChun", "level":"1"} ], "best":{"id":"artOfWar"}})");
    // A write through either view lands in the one shared node.
    auto wingChun = styles->At(0);
    wingChun->Set("level", JsonNode::MakeLeaf("2"));
    EXPECT_EQ(save->Get("styles")->At(0)->Get("level")->Value(), "2");
    // Replacing and removing members lets go of the nodes they held; a view still held stays usable.
    save->Set("best", JsonNode::MakeLeaf("none"));
    EXPECT_TRUE(save->Remove("styles"));
    EXPECT_EQ(wingChun->Get("id")->Value(), "wingChun");
    EXPECT_EQ(save->ToString(), R"({"name":"陳大文", "best":"none"})");

    // A clone shares nothing with its source.
    auto copy = save->Clone();
    save->Set("name", JsonNode::MakeLeaf("李小"));
    EXPECT_EQ(copy->Get("name")->Value(), "陳大文");
}

// A leaf is rewritten in place only where nobody could see the change.
TEST(JsonNode, LeafWritesNeverChangeWhatAnotherHolderSees) {
    auto record = Parse(R"({"day":"1","mood":"50"})");
    ASSERT_TRUE(record);
    JsonNode::MemberHint hint;
    auto parsedDay = record->Get("day");  // a node of the parsed document, held here
    record->SetLeaf("day", "2", hint);
    EXPECT_EQ(parsedDay->Value(), "1");
    record->SetLeaf("day", "3", hint);  // the written leaf, held by the record alone
    const JsonNode* written = record->FindMember("day");
    record->SetLeaf("day", "4", hint);
    EXPECT_EQ(record->FindMember("day"), written);  // rewritten in place
    EXPECT_EQ(written->Value(), "4");

    auto heldDay = record->Get("day");  // another holder of the written leaf
    record->SetLeaf("day", "5", hint);
    EXPECT_EQ(heldDay->Value(), "4");
    heldDay.reset();

    // A leaf set into two places, or twice into one, changes in neither.
    auto other = Parse(R"({})");
    auto shared = JsonNode::MakeLeaf("7");
    record->Set("mood", shared);
    other->Set("mood", shared);
    shared.reset();
    record->SetLeaf("mood", "8", hint);
    EXPECT_EQ(other->Get("mood")->Value(), "7");
    auto twice = JsonNode::MakeLeaf("a");
    record->Set("x", twice);
    record->Set("y", twice);
    twice.reset();
    record->SetLeaf("x", "b", hint);
    EXPECT_EQ(record->Get("y")->Value(), "a");

    // New names are added; other kinds behave as Set does.
    record->SetLeaf("fresh", "9", hint);
    auto list = Parse(R"([])");
    list->SetLeaf("ignored", "10", hint);
    auto placeholder = record->Get("nested");
    placeholder->SetLeaf("inner", "11", hint);
    EXPECT_EQ(record->ToString(),
              R"({"day":"5", "mood":"8", "x":"b", "y":"a", "fresh":"9", "nested":{"inner":"11"}})");
    EXPECT_EQ(list->ToString(), R"([ "10" ])");
    EXPECT_EQ(other->ToString(), R"({"mood":"7"})");
}

TEST(JsonParser, RepeatedNamesKeepTheFirstPlaceAndTheLastValue) {
    auto node = Parse(R"({"a":"1","b":"2","a":"3"})");
    ASSERT_TRUE(node);
    EXPECT_EQ(node->ToString(), R"({"a":"3", "b":"2"})");
}
