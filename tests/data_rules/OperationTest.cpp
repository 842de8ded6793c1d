// Operations: arithmetic and its conversions, writers' bounds, variables as
// operands, lists in order, and obtaining styles and spells.
#include <gtest/gtest.h>

#include "data_rules/RuleTestSupport.h"
#include "game/Data/Incident.h"
#include "game/Data/Operation.h"

namespace ruletest {
namespace {

using OperationTest = ContentTest;

// Cases with "useVariable" count on this order: position 0 gives 2.5, position 1 gives 40, and
// position 2 gives the player's mood.
const char* kOwner = R"({ "id": "owner", "variables": [
  { "source": "constant", "value": "2.5" }, { "source": "constant", "value": "40" },
  { "source": "self", "value": "mood" } ] })";

TEST_F(OperationTest, ArithmeticConvertsToTheCurrentType) {
    struct Case {
        const char* player;
        const char* operation;
        const char* key;
        const char* stored;
    } cases[] = {
        // Integers round to nearest, ties to even.
        {R"({"stats":{"power":"7"}})", R"({"type":"add","propertyKey":"stats.power","value":"10.5"})",
         "stats.power", "18"},
        {R"({"stats":{"power":"7"}})", R"({"type":"add","propertyKey":"stats.power","value":"9.5"})",
         "stats.power", "16"},
        {"{}", R"({"type":"set","propertyKey":"stats.power","value":"11.5"})", "stats.power", "12"},
        {R"({"mood":"30"})", R"({"type":"minus","propertyKey":"mood","value":"12"})", "mood", "18"},
        {R"({"mood":"3"})", R"({"type":"multiply","propertyKey":"mood","value":"1.5"})", "mood", "4"},
        {R"({"mood":"30"})", R"({"type":"divide","propertyKey":"mood","value":"3"})", "mood", "30"},
        // Through the writers: their bounds apply, also to an unknown type that writes the value back.
        {R"({"mood":"80"})", R"({"type":"add","propertyKey":"mood","value":"50"})", "mood", "100"},
        {R"({"mood":"150"})", R"({"type":"noop","propertyKey":"mood","value":"1"})", "mood", "100"},
        {"{}", R"({"type":"set","propertyKey":"coreFighting","value":"25"})", "coreFighting", "20"},
        // Integer attributes stay exact up to 999,999,999 (a float would lose units above 16,777,216).
        {R"({"cash":"16777217"})", R"({"type":"add","propertyKey":"cash","value":"0"})", "cash", "16777217"},
        {R"({"cash":"999999998"})", R"({"type":"add","propertyKey":"cash","value":"1"})", "cash",
         "999999999"},
        {R"({"cash":"999999998"})", R"({"type":"add","propertyKey":"cash","value":"5"})", "cash",
         "999999999"},
        {"{}", R"({"type":"set","propertyKey":"cash","value":"20000001"})", "cash", "20000001"},
        {R"({"cash":"-500"})", R"({"type":"minus","propertyKey":"cash","value":"16777217"})", "cash",
         "-16777717"},
        // Bools become true when not zero; text is written without a needless fraction.
        {"{}", R"({"type":"set","propertyKey":"married","value":"2"})", "married", "True"},
        {R"({"married":"True"})", R"({"type":"multiply","propertyKey":"married","value":"0"})", "married",
         "False"},
        {"{}", R"({"type":"set","propertyKey":"lastIncidentId","value":"5"})", "lastIncidentId", "5"},
        {R"({"lastIncidentId":"1"})", R"({"type":"add","propertyKey":"lastIncidentId","value":"1.5"})",
         "lastIncidentId", "2.5"},
        {R"({"lastIncidentId":"i05"})", R"({"type":"add","propertyKey":"lastIncidentId","value":"0.1"})",
         "lastIncidentId", "0.1"},
        {R"({"luckFactor":"0.5"})", R"({"type":"add","propertyKey":"luckFactor","value":"0.25"})",
         "luckFactor", "0.75"},
        // With "useVariable", "value" is a position (rounded, ties to even) in the owner's variables.
        {R"({"mood":"10"})", R"({"type":"add","propertyKey":"mood","value":"1","useVariable":"True"})",
         "mood", "50"},
        {R"({"mood":"10"})", R"({"type":"add","propertyKey":"mood","value":"0","useVariable":"True"})",
         "mood", "12"},
        {R"({"mood":"10"})", R"({"type":"add","propertyKey":"mood","value":"1.5","useVariable":"True"})",
         "mood", "20"},
    };
    // A type outside the known ones, which here includes "divide", writes the current value back:
    // 30 stays 30, while a mood of 150 comes out as 100 because it passes the writer's bound.
    // Variable operands follow the same rounding: 10 + 2.5 = 12.5 is stored as 12, and position
    // 1.5 rounds to 2, which reads mood, so 10 + 10 = 20.
    for (const auto& c : cases) {
        TestFighter self(Json(c.player));
        Model owner(Json(kOwner));
        Operation(Json(c.operation)).Execute(self, VariableList(owner), &owner);
        // Read as text by key path, so the check sees the stored form and not what a typed getter
        // would make of it.
        EXPECT_EQ(self.Get<std::string>(c.key), c.stored) << c.operation << " on " << c.player;
    }
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

// The owner has three variables, so 3 is the first position past the end. A bad position does not
// fall back to 0 or to the first variable: cash stays at 1200, so a content error cannot wipe a
// value.
TEST_F(OperationTest, ABadVariablePositionSkipsTheOperation) {
    for (const char* position : {"3", "-1", "abc"}) {
        RuleDataError::ForgetReported();
        engine::Log::ClearRecent();
        TestFighter self(Json(R"({"cash":"1200"})"));
        Model owner(Json(kOwner));
        Operation(Json(std::string(R"({"type":"set","propertyKey":"cash","useVariable":"True","value":")") +
                       position + "\"}"))
            .Execute(self, VariableList(owner), &owner);
        EXPECT_EQ(self.cash(), 1200) << position;
        ASSERT_EQ(Errors().size(), 1u) << position;
        EXPECT_NE(Errors()[0].find("operation skipped"), std::string::npos) << Errors()[0];
    }
}

// A set to 0 would turn the flag to False if it were written. Instead the value stays and the
// attempt is logged under the operation's propertyKey.
TEST_F(OperationTest, AReadOnlyAttributeIsNotWritten) {
    TestFighter self(Json(R"({"isNPC":"True"})"));
    Operation(Json(R"({"type":"set","propertyKey":"isNPC","value":"0"})"))
        .Execute(self, VariableList(), nullptr);
    EXPECT_TRUE(self.isNPC());
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("key = propertyKey]: 'isNPC' is a read-only attribute"), std::string::npos)
        << Errors()[0];
}

// A key path that holds an object or a list is part of the save, never a number to overwrite.
TEST_F(OperationTest, AGroupOfValuesIsNotOverwritten) {
    // An object, an object inside it and a list; a number written over one of them would destroy
    // everything below it.
    for (const char* key : {"styles", "styles.s01", "history"}) {
        RuleDataError::ForgetReported();
        engine::Log::ClearRecent();
        const char* player = R"({"styles":{"s01":{"id":"s01","level":"2"}},"history":["i01","i02"]})";
        TestFighter self(Json(player));
        Operation(Json(std::string(R"({"type":"set","propertyKey":")") + key + R"(","value":"5"})"))
            .Execute(self, VariableList(), nullptr);
        // Compared with a fresh parse of the same text, so the whole record must be unchanged and
        // not just the key named.
        EXPECT_EQ(self.ToString(), TestFighter(Json(player)).ToString()) << key;
        ASSERT_EQ(Errors().size(), 1u) << key;
        EXPECT_NE(Errors()[0].find("holds a group of values"), std::string::npos) << Errors()[0];
    }
}

TEST_F(OperationTest, AListRunsInOrderEachSeeingTheLast) {
    TestFighter self(Json(R"({"mood":"10"})"));
    Model owner(Json(R"({ "operations": [
        { "type": "add", "propertyKey": "mood", "value": "5" },
        { "type": "multiply", "propertyKey": "mood", "value": "2" },
        { "type": "add", "propertyKey": "cash", "value": "2", "useVariable": "True" } ],
      "variables": [ {}, {}, { "source": "self", "value": "mood" } ] })"));
    // Mood goes 10 + 5 = 15, then 15 x 2 = 30, and the third operation adds variable 2, which
    // reads mood, to cash. Cash ends at 30 because the variable is resolved when the operation
    // runs; resolved before the first one, it would give 10.
    Operation::ExecuteAll(Operation::ListOf(owner), self, VariableList(owner), &owner);
    EXPECT_EQ(self.mood(), 30);
    EXPECT_EQ(self.cash(), 30);
}

// An option's operations run with the incident's variables and the option as the context.
TEST_F(OperationTest, IncidentOptionsUseTheIncidentsVariablesAndThemselves) {
    TestFighter self(Json(R"({"mood":"50","cash":"100"})"));
    const Incident& dinner = *GameController::incidents->GetById("i01");
    const IncidentOption option = dinner.options().front();
    // Variables and context come from two records: the incident supplies the list that positions
    // refer to, and the option supplies the values read from the context. Passing the option's own
    // variables would lose the constant 40.
    Operation::ExecuteAll(option.operations(), self, dinner.variables(), &option);
    EXPECT_EQ(self.mood(), 55);   // + the option's "mood"
    EXPECT_EQ(self.cash(), 140);  // + the incident's constant 40
}

// A missing entry and one at level 0 are treated alike: the level becomes 1 and the obtain notice
// is raised. Above that, an obtain adds one and raises levelUp, so 2 becomes 3. The notice carries
// the display name, not the id.
TEST_F(OperationTest, ObtainLearnsOrRaisesAndAnnounces) {
    struct Case {
        const char* player;
        const char* collection;
        const char* id;
        const char* level;
        std::vector<RaisedNotice> raised;
    } cases[] = {
        {"{}", "styles", "s01", "1", {{"obtainStyle", 1, "詠春拳", 0}}},
        {R"({"styles":{"s01":{"id":"s01","level":"2"}}})",
         "styles",
         "s01",
         "3",
         {{"levelUp", 1, "詠春拳", 0}}},
        // The level is not capped at the style's maximum (10).
        {R"({"styles":{"s01":{"id":"s01","level":"10"}}})",
         "styles",
         "s01",
         "11",
         {{"levelUp", 1, "詠春拳", 0}}},
        {R"({"styles":{"s01":{"id":"s01","level":"0"}}})",
         "styles",
         "s01",
         "1",
         {{"obtainStyle", 1, "詠春拳", 0}}},
        {"{}", "spells", "sp01", "1", {{"obtainSpell", 1, "金鐘罩", 0}}},
        {R"({"spells":{"sp01":{"id":"sp01","level":"4"}}})",
         "spells",
         "sp01",
         "5",
         {{"levelUp", 1, "金鐘罩", 0}}},
        // Unknown ids and other collections are stored without a notice.
        {"{}", "styles", "nope", "1", {}},
        {"{}", "books", "b01", "1", {}},
    };
    for (const auto& c : cases) {
        // The recorder is shared by all cases, so without this a case would also see the notices
        // of those before it.
        notices->raised.clear();
        TestFighter self(Json(c.player));
        Operation(Json(std::string(R"({"type":"obtain","propertyKey":")") + c.collection + R"(","value":")" +
                       c.id + "\"}"))
            .Execute(self, VariableList(), nullptr);
        const std::string entry = std::string(c.collection) + "." + c.id;
        EXPECT_EQ(self.Get<std::string>(entry + ".level"), c.level) << entry << " from " << c.player;
        EXPECT_EQ(self.Get<std::string>(entry + ".id"), c.id) << entry;
        EXPECT_EQ(notices->raised, c.raised) << entry << " from " << c.player;
    }
}

TEST_F(OperationTest, ObtainWithoutAnIdChangesNothing) {
    TestFighter self(Json("{}"));
    Operation(Json(R"({"type":"obtain","propertyKey":"styles","value":""})"))
        .Execute(self, VariableList(), nullptr);
    // Comparing the whole record shows that not even an empty styles object is left behind.
    EXPECT_EQ(self.ToString(), "{}");
    EXPECT_TRUE(notices->raised.empty());
    ASSERT_EQ(Errors().size(), 1u);
}

}  // namespace
}  // namespace ruletest
