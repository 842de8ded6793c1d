// Rule values: every source, the modifiers, 32-bit float arithmetic, rounding
// and the data errors that evaluate as 0.
#include <gtest/gtest.h>

#include "data_rules/RuleTestSupport.h"
#include "game/Data/IncidentCollection.h"
#include "game/Data/Variable.h"

namespace ruletest {
namespace {

// cash is 2^24 + 1, one more than a float can hold exactly. TestFighter declares no property for
// coreTolerance, luck or stats, so those are present as plain keys of the node.
const char* kPlayer = R"({
  "cash": "16777217", "mood": "45", "coreFighting": "3", "coreTolerance": "2", "luck": "3",
  "isNPC": "True", "married": "False", "lastIncidentId": "12", "luckFactor": "0.75",
  "stats": { "power": "7", "ratio": "2.5" },
  "styles": { "s01": { "id": "s01", "level": "3" } } })";

// Position 0 is the constant 7. Position 1 refers back to position 0 and doubles it, giving 14.
const char* kOwner = R"({ "id": "owner", "variables": [
  { "source": "constant", "value": "7" },
  { "source": "variable", "value": "0", "modifier": "multiply", "variable": { "source": "constant", "value": "2" } } ] })";

// playerLevelKey is a path into kPlayer, where styles.s01.level is 3. Growth then counts the
// levels above the first: 0.15 + 0.05 * (3 - 1) = 0.25.
const char* kModel = R"({ "playerLevelKey": "styles.s01.level", "xBase": "0.15", "xGrowth": "0.05",
  "levels": [ { "price": "10" }, { "price": "20" } ] })";

// Chooses the context of an evaluation. Plain means the full model and no opponent, and Opponent
// adds one to that same model.
enum class With { Plain, Opponent, ModelWithoutLevelKey, NoModel };

class VariableTest : public ContentTest {
protected:
    // Builds fresh records for every call, so no case can see what another did. They are locals
    // that outlive the temporary Variable, which receives them by reference or pointer.
    float Evaluate(const std::string& variableJson, With with = With::Plain) {
        TestFighter self(Json(kPlayer));
        TestFighter opponent(Json(R"({ "mood": "80" })"));
        Model owner(Json(kOwner));
        Model model(Json(kModel));
        Model bareModel(Json(R"({ "xBase": "0.15", "xGrowth": "0.05" })"));
        const Model* context = with == With::NoModel                ? nullptr
                               : with == With::ModelWithoutLevelKey ? &bareModel
                                                                    : &model;
        return Variable(Json(variableJson))
            .AsFloat(self, VariableList(owner), context, with == With::Opponent ? &opponent : nullptr);
    }
};

// The cases fix how a missing part behaves. An opponent value without an opponent makes the whole
// expression 0, even with "add 3" behind it, yet as the operand of "5 add" it counts as 0 and
// leaves 5. An unknown source gives 0 and its modifier still applies: 0 + 4 = 4. A modifier
// without an operand uses 0, so multiply gives 0 and add leaves 5, while the unknown modifier
// "divide" leaves the value unchanged.
TEST_F(VariableTest, EverySourceAndModifier) {
    // Nested operands are worked out from the inside: 1 + (2 * 3) = 7, not (1 + 2) * 3 = 9. For
    // coreExtra the expected gain over 100 differs by attribute: 3 points of coreFighting give
    // 115, 2 of coreTolerance 106 and 3 of luck 103, that is 5, 3 and 1 a point. Growth without a
    // level key stays at the base 0.15, and without a model it is 0.
    struct Case {
        const char* variable;
        float expected;
        With with = With::Plain;
    } cases[] = {
        {R"({"source":"constant","value":"2.5"})", 2.5f},
        {R"({"source":"constant","value":2.5})", 2.5f},
        {R"({"source":"constant","value":"abc"})", 0.0f},
        {R"({"source":"percent","value":"0.15"})", 0.15f * 100.0f},
        {R"({"source":"percent","value":"0.15","modifier":"add","variable":{"source":"constant","value":"5"}})",
         20.0f},
        {R"({"source":"variable","value":"0"})", 7.0f},
        {R"({"source":"variable","value":" 1 "})", 14.0f},
        {R"({"source":"self","value":"mood"})", 45.0f},
        {R"({"source":"self","value":"isNPC"})", 1.0f},
        {R"({"source":"self","value":"married"})", 0.0f},
        {R"({"source":"self","value":"lastIncidentId"})", 12.0f},
        {R"({"source":"self","value":"luckFactor"})", 0.75f},
        {R"({"source":"self","value":"stats.power"})", 7.0f},
        {R"({"source":"self","value":"stats.ratio"})", 0.0f},
        {R"({"source":"self","value":"missing"})", 0.0f},
        {R"({"source":"opponent","value":"mood","modifier":"add","variable":{"source":"constant","value":"3"}})",
         0.0f},
        {R"({"source":"opponent","value":"mood"})", 80.0f, With::Opponent},
        {R"({"source":"opponent","value":"mood","modifier":"minus","variable":{"source":"constant","value":"30"}})",
         50.0f, With::Opponent},
        {R"({"source":"constant","value":"5","modifier":"add","variable":{"source":"opponent","value":"mood"}})",
         5.0f},
        {R"({"source":"coreExtra","value":"coreFighting"})", 115.0f},
        {R"({"source":"coreExtra","value":"coreTolerance"})", 106.0f},
        {R"({"source":"coreExtra","value":"luck"})", 103.0f},
        {R"({"source":"growth","value":"x"})", 0.15f + 0.05f * 2.0f},
        {R"({"source":"growth","value":"x"})", 0.15f, With::ModelWithoutLevelKey},
        {R"({"source":"growth","value":"x"})", 0.0f, With::NoModel},
        {R"({"source":"model","value":"levels.1.price"})", 20.0f},
        {R"({"source":"model","value":"levels.1.price"})", 0.0f, With::NoModel},
        {R"({"source":"weird","value":"9","modifier":"add","variable":{"source":"constant","value":"4"}})",
         4.0f},
        {R"({"value":"9"})", 0.0f},
        {R"({"source":"constant","value":"5","modifier":"minus","variable":{"source":"constant","value":"7"}})",
         -2.0f},
        {R"({"source":"constant","value":"5","modifier":"multiply"})", 0.0f},
        {R"({"source":"constant","value":"5","modifier":"add"})", 5.0f},
        {R"({"source":"constant","value":"5","modifier":"divide","variable":{"source":"constant","value":"2"}})",
         5.0f},
        {R"({"source":"constant","value":"1","modifier":"add","variable":
            {"source":"constant","value":"2","modifier":"multiply","variable":{"source":"constant","value":"3"}}})",
         7.0f},
    };
    // Compared exactly, without a tolerance; the inexact expected values are therefore written as
    // float expressions that round in the same way.
    for (const auto& c : cases) EXPECT_EQ(Evaluate(c.variable, c.with), c.expected) << c.variable;
    // Missing keys, unknown sources and absent models are ordinary zeros and must log no error.
    // front() is evaluated only when the expectation fails, hence not on an empty list.
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(VariableTest, ArithmeticIsIn32BitFloats) {
    // 16,777,217 is the first integer a float cannot hold.
    EXPECT_EQ(Evaluate(R"({"source":"self","value":"cash"})"), 16777216.0f);
    // The exact sum 16,777,217 lies halfway between two floats, 16,777,216 and 16,777,218, and the
    // tie goes to the even mantissa, so adding 1 changes nothing.
    EXPECT_EQ(Evaluate(R"({"source":"constant","value":"16777216","modifier":"add",
                          "variable":{"source":"constant","value":"1"}})"),
              16777216.0f);
    EXPECT_EQ(Evaluate(R"({"source":"constant","value":"0.1","modifier":"multiply",
                          "variable":{"source":"constant","value":"3"}})"),
              0.1f * 3.0f);
}

TEST_F(VariableTest, AsIntRoundsTiesToEven) {
    // The pairs tell the rounding modes apart: rounding halves up would turn 2.5 into 3, and
    // truncation would turn 3.5 into 3. The neighbours 2.4999 and 2.5001 show that only exact ties
    // go to the even side. 1e10 does not fit an int and is expected to stop at the largest one.
    struct Case {
        const char* value;
        int expected;
    } cases[] = {
        {"2.5", 2},   {"3.5", 4},    {"-2.5", -2},  {"0.5", 0},  {"1.5", 2},
        {"-1.5", -2}, {"2.4999", 2}, {"2.5001", 3}, {"-0.4", 0}, {"1e10", 2147483647},
    };
    TestFighter self(Json(kPlayer));
    for (const auto& c : cases) {
        Variable v(Json(std::string(R"({"source":"constant","value":")") + c.value + "\"}"));
        // A constant needs no other record, so an empty list and null contexts are enough here.
        EXPECT_EQ(v.AsInt(self, VariableList(), nullptr, nullptr), c.expected) << c.value;
    }
}

// Bad positions are logged with the dataset, the record and the key path, and
// evaluate as 0 (here 0 + 3).
TEST_F(VariableTest, BadPositionsAreLoggedAndEvaluateAsZero) {
    // One row is one bad reference. 40000 is refused as not being an integer, not as lying outside
    // the list, so the accepted range ends below it. In the last row entry 0 points to entry 1 and
    // back again; its key is given only as the prefix "variables.", which leaves open which of the
    // two entries the message names.
    struct Case {
        const char* position;
        const char* variables;
        const char* key;
        const char* problem;
    } cases[] = {
        {"abc", "[]", "conditions.0.leftVariable.value", "must be an integer, found 'abc'"},
        {"1.0", "[]", "conditions.0.leftVariable.value", "must be an integer, found '1.0'"},
        {"40000", "[]", "conditions.0.leftVariable.value", "must be an integer, found '40000'"},
        {"2", R"([{"source":"constant","value":"1"}])", "conditions.0.leftVariable.value",
         "position 2 is outside the record's 1 variables"},
        {"-1", "[]", "conditions.0.leftVariable.value", "position -1 is outside the record's 0 variables"},
        {"0", R"([{"source":"variable","value":"1"},{"source":"variable","value":"0"}])", "variables.",
         "refer to each other in a loop"},
    };
    for (const auto& c : cases) {
        // A problem already reported stays silent, and old lines would spoil the count of exactly
        // one, so both records are emptied for every row.
        RuleDataError::ForgetReported();
        engine::Log::ClearRecent();
        const std::string record =
            std::string(R"([{ "id": "broken", "variables": )") + c.variables +
            R"(, "conditions": [ { "comparison": "==", "leftVariable":
            { "source": "variable", "value": ")" +
            c.position +
            R"(", "modifier": "add", "variable": { "source": "constant", "value": "3" } } } ] }])";
        // Installed as the current incidents and named "incidents", the dataset the logged message
        // is expected to give.
        auto incidents = std::make_shared<IncidentCollection>(Json(record));
        incidents->dataset = "incidents";
        GameController::incidents = incidents;
        const Incident& broken = incidents->collection.front();
        TestFighter self(Json(kPlayer));

        // The bad reference counts as 0 and the evaluation carries on, so the modifier still adds
        // its 3.
        EXPECT_EQ(
            broken.conditions().front().leftVariable().AsFloat(self, broken.variables(), &broken, nullptr),
            3.0f)
            << c.position;
        const auto errors = Errors();
        // Fatal on a mismatch, because errors[0] is read next.
        ASSERT_EQ(errors.size(), 1u) << c.position;
        EXPECT_NE(errors[0].find(std::string("[dataset = incidents, record = broken, key = ") + c.key),
                  std::string::npos)
            << errors[0];
        EXPECT_NE(errors[0].find(c.problem), std::string::npos) << errors[0];
    }
}

TEST_F(VariableTest, AProblemIsLoggedOncePerNode) {
    TestFighter self(Json(kPlayer));
    Model owner(Json(R"({ "id": "x", "variables": [] })"));
    Variable bad(Json(R"({ "source": "variable", "value": "3" })"));
    // The list is empty, so position 3 is outside it on all five evaluations. Each gives 0, but
    // the same node may add just one line to the log.
    for (int i = 0; i < 5; ++i) EXPECT_EQ(bad.AsFloat(self, VariableList(owner), nullptr, nullptr), 0.0f);
    EXPECT_EQ(Errors().size(), 1u);
}

}  // namespace
}  // namespace ruletest
