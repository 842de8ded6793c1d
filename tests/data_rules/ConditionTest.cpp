// Comparisons between rounded rule values, and record validation.
#include <gtest/gtest.h>

#include "data_rules/RuleTestSupport.h"
#include "game/Data/Condition.h"

namespace ruletest {
namespace {

using ConditionTest = ContentTest;

// Puts both operands in as JSON strings without escaping them, so they must not hold quotes or
// backslashes. The comparison goes in unchanged, spaces included.
std::string ConstantCondition(const char* left, const char* comparison, const char* right) {
    return std::string(R"({"leftVariable":{"source":"constant","value":")") + left + R"("},"comparison":")" +
           comparison + R"(","rightVariable":{"source":"constant","value":")" + right + "\"}}";
}

TEST_F(ConditionTest, ComparesRoundedIntegers) {
    struct Case {
        const char* left;
        const char* comparison;
        const char* right;
        bool holds;
    } cases[] = {
        {"2.5", "==", "2", true},  {"3.5", "==", "4", true},  {"-2.5", "==", "-2", true},
        {"2.6", "==", "2", false}, {"1", ">", "0", true},     {"1", ">", "1", false},
        {"1", ">=", "1", true},    {"0", ">=", "1", false},   {"0", "<", "1", true},
        {"1", "<", "1", false},    {"1", "<=", "1", true},    {"2", "<=", "1", false},
        {"1", "!=", "2", true},    {"1.4", "!=", "1", false}, {"1", "=>", "0", false},
        {"1", "", "1", false},     {"1", "=", "1", false},    {"1", " == ", "1", false},
    };
    TestFighter self(Json("{}"));
    for (const auto& c : cases) {
        Condition condition(Json(ConstantCondition(c.left, c.comparison, c.right)));
        EXPECT_EQ(condition.Validate(self, VariableList(), nullptr, nullptr), c.holds)
            << c.left << " " << c.comparison << " " << c.right;
    }
}

// An empty list and an absent one both hold, since no condition speaks against them, so a record
// without conditions is open to any player. In the mixed list the first condition holds and the
// second, 1 == 2, brings the result down.
TEST_F(ConditionTest, AListHoldsWhenEveryConditionHolds) {
    TestFighter self(Json("{}"));
    Model none(Json(R"({ "conditions": [] })"));
    Model absent(Json("{}"));
    Model mixed(Json(std::string(R"({ "conditions": [ )") + ConstantCondition("1", "==", "1") + ", " +
                     ConstantCondition("1", "==", "2") + " ] }"));
    Model allTrue(Json(std::string(R"({ "conditions": [ )") + ConstantCondition("1", "==", "1") + ", " +
                       ConstantCondition("3", ">", "2") + " ] }"));
    EXPECT_TRUE(Condition::AllHold(Condition::ListOf(none), self, VariableList(), nullptr));
    EXPECT_TRUE(Condition::AllHold(Condition::ListOf(absent), self, VariableList(), nullptr));
    EXPECT_FALSE(Condition::AllHold(Condition::ListOf(mixed), self, VariableList(), nullptr));
    EXPECT_TRUE(Condition::AllHold(Condition::ListOf(allTrue), self, VariableList(), nullptr));
}

// Rules of the wrong shape read as defaults: nothing holds, nothing crashes.
TEST_F(ConditionTest, MalformedRulesReadAsDefaults) {
    const char* records[] = {
        R"({"conditions": "abc"})",
        R"({"conditions": [ "abc", 5, [] ]})",
        R"({"conditions": [ { "leftVariable": "5", "comparison": "==", "rightVariable": [1] } ]})",
        R"({"conditions": [ { "leftVariable": { "source": ["constant"], "value": {"a": 1} }, "comparison": "==",
                              "rightVariable": { "source": "variable", "value": [0] } } ]})",
        R"({"variables": "x", "conditions": [ { "leftVariable": { "source": "variable", "value": "0",
            "modifier": "add", "variable": "7" }, "comparison": "==", "rightVariable": {} } ]})",
    };
    // One result per record above, in the same order. A "conditions" text is no list, so nothing
    // can fail and the record holds. In the second, the elements carry no comparison, so they
    // fail. The last three compare operands that fall back to equal defaults, so == holds: a
    // malformed rule does not by itself count as a failed one.
    const bool holds[] = {true, false, true, true, true};
    TestFighter self(Json("{}"));
    for (size_t i = 0; i < std::size(records); ++i) {
        Model record(Json(records[i]));
        EXPECT_EQ(Condition::AllHold(Condition::ListOf(record), self, VariableList(record), &record),
                  holds[i])
            << records[i];
    }
}

// Records validate with their own variables and themselves as the context.
TEST_F(ConditionTest, RecordsValidateAgainstThePlayer) {
    // The second player sits just below the first on mood and cash, 39 against 40 and 999999
    // against 1000000, and lower on exposure and position too. The episode accepts both.
    struct Case {
        const char* player;
        bool office, story, district, chapter, episode, richEnding;
    } cases[] = {
        {R"({"mood":"40","exposure":"100","workPosition":"2","cash":"1000000"})", true, true, true, true,
         true, true},
        {R"({"mood":"39","exposure":"50","workPosition":"1","cash":"999999"})", false, false, false, false,
         true, false},
    };
    for (const auto& c : cases) {
        TestFighter self(Json(c.player));
        EXPECT_EQ(GameController::incidents->GetById("i01")->Validate(self), c.office) << c.player;
        EXPECT_EQ(GameController::stories->GetById("h01")->Validate(self), c.story) << c.player;
        EXPECT_EQ(GameController::districts->GetById("hk01")->Validate(self), c.district) << c.player;
        EXPECT_EQ(GameController::chapters->GetById("cp01")->Validate(self), c.chapter) << c.player;
        EXPECT_EQ(GameController::episodes->GetById("ep01")->Validate(self), c.episode) << c.player;
        EXPECT_EQ(GameController::endings->GetById("e01")->Validate(self), c.richEnding) << c.player;
    }
    // gtest evaluates the streamed text only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

}  // namespace
}  // namespace ruletest
