// Turn records, battle operations and routines.
#include <optional>

#include "BattleTestSupport.h"
#include "game/Data/BattleOperation.h"
#include "game/Data/BattleRoutine.h"
#include "game/Data/BattleTurn.h"

namespace BattleTests {
namespace {

using Tamarind::Data::BattleOperation;
using Tamarind::Data::BattleRoutine;
using Tamarind::Data::BattleTurn;
using Tamarind::Data::Model;
using Tamarind::Data::VariableList;

// Compares whole texts, so it fixes the key order as well as the values: keys appear in the order
// in which they were set, and numbers are written as quoted strings.
TEST(BattleTurnTest, ConstructorsStoreEveryValueAsAString) {
    EXPECT_EQ(BattleTurn().ToString(), R"({"turn":"0", "cellActions":""})");
    BattleTurn turn(7);
    EXPECT_EQ(turn.turn(), 7);
    turn.SetCellActions("012000112");
    turn.SetHostStyleSlots("1370124012832383");
    turn.SetSide(1);
    turn.SetCellIndex(5);
    turn.SetHitrateRand(99);
    turn.SetDodgeRand(1);
    const std::string text = turn.ToString();
    EXPECT_EQ(text,
              R"({"turn":"7", "cellActions":"012000112", "hostStyleSlots":"1370124012832383", "side":"1", )"
              R"("cellIndex":"5", "hitrateRand":"99", "dodgeRand":"1"})");

    // Parsing must give back the same text, order included, while the getters turn the quoted
    // values into numbers again: "5" reads as 5.
    BattleTurn back(text);
    EXPECT_TRUE(back.parsed);
    EXPECT_EQ(back.ToString(), text);
    EXPECT_EQ(back.cellIndex(), 5);
    EXPECT_EQ(back.hostStyleSlots(), "1370124012832383");

    // Keys in any order; a node is wrapped, not copied.
    BattleTurn reordered(std::string(R"({"dodgeRand":"3","cellIndex":"9","turn":"2"})"));
    EXPECT_EQ(reordered.turn(), 2);
    EXPECT_EQ(reordered.cellIndex(), 9);
    EXPECT_EQ(reordered.dodgeRand(), 3);
    BattleTurn view(reordered.jsonNode);
    // The write goes through the shared node, so whoever holds a view can change the original
    // record.
    view.SetSide(1);
    EXPECT_EQ(reordered.side(), 1);

    // A non-numeric cell reads as no move yet; text that is no object gives an empty record.
    EXPECT_EQ(BattleTurn(std::string(R"({"cellIndex":"x"})")).cellIndex(), 0);
    BattleTurn broken(std::string("[1,"));
    // A failed parse leaves "{}", without even the turn and cellActions that the default
    // constructor writes. The parsed flag tells it apart from a valid record.
    EXPECT_FALSE(broken.parsed);
    EXPECT_EQ(broken.ToString(), "{}");
}

// A board is nine characters from 0 to 2: eight or ten are refused, and so is a 3 or a letter.
// Slots are groups of four digits, twelve in all here: 1370 passes, while 1374 fails on its last
// digit and 0370 on its first.
TEST(BattleTurnTest, ShapeChecksOfRecordsFromThePeer) {
    struct Case {
        const char* text;
        bool board;
        bool slots;
    } cases[] = {
        {"012000112", true, false},    {"01200011", false, false},      {"0120001123", false, false},
        {"012000113", false, false},   {"01200011a", false, false},     {"", false, false},
        {"137012401283", false, true}, {"137412401283", false, false},  {"037012401283", false, false},
        {"13701240128", false, false}, {"1370124012833", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BattleTurn::IsBoardText(c.text), c.board) << c.text;
        EXPECT_EQ(BattleTurn::IsSlotText(c.text), c.slots) << c.text;
    }
}

class BattleOperationTest : public BattleTest {
protected:
    // A technique with variable 0 = `operand` and variable 1 = 30, and one operation.
    Model Technique(const std::string& operation, const std::string& operand = "0") {
        // The operand is pasted in as a JSON string, so fractions such as "1.5" arrive as dataset
        // text. The single operation sits at index 0, which is why logged keys begin with
        // "operations.0".
        return Model(Json(R"({"id":"t01","variables":[{"source":"constant","value":")" + operand +
                          R"("},{"source":"constant","value":"30"}],"operations":[)" + operation + "]}"));
    }
    BattleOperation First(const Model& technique) {
        return BattleOperation(technique.jsonNode->Get("operations")->At(0));
    }
    std::shared_ptr<Player> owner = std::make_shared<Player>(Json(R"({"id":"a"})"));
    // A healthBase of 100 gives the upper bound that the health cases run into, and the nested
    // custom object serves the key path cases.
    std::shared_ptr<Player> target = std::make_shared<Player>(
        Json(R"({"id":"b","healthBase":"100","health":"50","custom":{"value":"4"}})"));
};

TEST_F(BattleOperationTest, TypesAndBoundsOnTheTarget) {
    // The type is applied first, then the limit, then rounding. From health 50, adding 30 makes
    // 80: an upper limit at healthMax 100 leaves it, a lower limit at healthMax lifts it to 100,
    // and upperConstant 55 cuts it to 55. Setting 80 under upperVariable 1 gives 30, the value of
    // variable 1. With ">=0", 3 - 5 = -2 becomes 0.
    struct Case {
        const char* type;
        const char* key;
        const char* operand;
        const char* limit;
        // Its meaning follows the limit type: a property name for upper and lower, a number for
        // the constant forms, an index into the variables for the variable forms. The ">=0" form
        // needs none.
        const char* limitKey;
        int expected;
    } cases[] = {
        {"set", "health", "80", "", "", 80},
        {"add", "health", "10", "", "", 60},
        {"minus", "health", "10", "", "", 40},
        {"multiply", "health", "1.5", "", "", 75},
        {"swap", "health", "7", "", "", 50},    // unknown type keeps the number
        {"add", "health", "200", "", "", 100},  // the setter's own bound (healthMax)
        {"add", "health", "30", "upper", "healthMax", 80},
        {"add", "health", "30", "lower", "healthMax", 100},
        {"add", "health", "30", "upperConstant", "55", 55},
        {"minus", "health", "10", "lowerConstant", "70", 70},
        {"set", "health", "80", "upperVariable", "1", 30},
        {"set", "health", "10", "lowerVarialbe", "1", 30},  // the datasets' spelling
        {"set", "health", "10", "lowerVariable", "1", 30},
        {"minus", "attackExtra", "5", ">=0", "", 0},
        {"minus", "attackExtra", "5", "", "", -2},
        {"multiply", "attackExtra", "1.5", "", "", 4},  // 3 x 1.5 = 4.5, ties to even
        {"add", "attackExtra", "2.5", "", "", 6},       // 5.5 rounds to 6
        {"set", "custom.value", "11.5", "", "", 12},    // a key path: the rounded integer as text
        {"add", "custom.value", "1", "", "", 5},
    };
    for (const Case& c : cases) {
        // The rows share one target, so the three properties they touch are put back before each.
        target->SetHealth(50);
        target->attackExtra = 3;
        target->Set("custom.value", "4");
        Model technique =
            Technique(std::string(R"({"target":"opponent","type":")") + c.type + R"(","propertyKey":")" +
                          c.key + R"(","variableIndex":"0","limitType":")" + c.limit +
                          R"(","limitPropertyKey":")" + c.limitKey + R"("})",
                      c.operand);
        // No victory check is passed; none of the rows brings health down to zero.
        EXPECT_TRUE(First(technique).Execute(*owner, VariableList(technique), *target, &technique, nullptr));
        // Each kind of property is read back by its own route: the getter for health, the plain
        // field for attackExtra, the JSON path for the rest.
        const int value = std::string(c.key) == "health"        ? target->health()
                          : std::string(c.key) == "attackExtra" ? target->attackExtra
                                                                : target->Get<int>(c.key);
        EXPECT_EQ(value, c.expected) << c.type << " " << c.key << " " << c.operand << " " << c.limit;
    }
    // The last row left 4 + 1 here; the result is stored as the text "5", with no decimals.
    EXPECT_EQ(target->Get<std::string>("custom.value"), "5");

    // "self" targets the owner.
    Model own = Technique(R"({"target":"self","type":"add","propertyKey":"dodgeExtra","variableIndex":"1"})");
    // Both fighters are handed in either way; the operation's target key picks the one that
    // changes. Variable 1 holds 30, hence the 30 on the owner.
    First(own).Execute(*owner, VariableList(own), *target, &own, nullptr);
    EXPECT_EQ(owner->dodgeExtra, 30);
    EXPECT_EQ(target->dodgeExtra, 0);
}

TEST_F(BattleOperationTest, HealthAtZeroRunsTheVictoryCheckOnTheUnroundedValue) {
    // 1 - 0.4 = 0.6 is stored as 1, yet the check runs; 2 - 0.9 = 1.1 is also stored as 1 and it
    // does not. A check that runs therefore does not prove that health is zero: the callback has
    // to read the stored value itself.
    struct Case {
        int health;
        const char* operand;
        bool checked;
        int stored;
    } cases[] = {{1, "0.4", true, 1}, {1, "0.6", true, 0}, {2, "0.9", false, 1}, {1, "5", true, 0}};
    for (const Case& c : cases) {
        target->SetHealth(c.health);
        bool checked = false;
        // With no target key the operation falls on the opponent, here `target`.
        Model technique =
            Technique(R"({"type":"minus","propertyKey":"health","variableIndex":"0"})", c.operand);
        // The callback runs inside Execute, after the new health is stored, so it may capture the
        // local flag by reference.
        First(technique).Execute(*owner, VariableList(technique), *target, &technique, [&] {
            checked = true;
            // The check sees the stored, rounded value.
            EXPECT_EQ(target->health(), c.stored);
        });
        EXPECT_EQ(checked, c.checked) << c.operand;
        EXPECT_EQ(target->health(), c.stored) << c.operand;
    }
}

TEST_F(BattleOperationTest, DatasetErrorsSkipTheOperationAndNameTheTechniqueAndPosition) {
    // The rows go through an index past the two variables, an index that is no number, a constant
    // that is no number, a limit variable out of range, a limit without its key, a property that
    // cannot be set, and an object where a value is expected.
    struct Case {
        const char* operation;
        const char* where;
    } cases[] = {
        {R"({"type":"set","propertyKey":"health","variableIndex":"7"})", "operations.0.variableIndex"},
        {R"({"type":"set","propertyKey":"health","variableIndex":"x"})", "operations.0.variableIndex"},
        {R"({"type":"set","propertyKey":"health","limitType":"upperConstant","limitPropertyKey":"abc"})",
         "operations.0.limitPropertyKey"},
        {R"({"type":"set","propertyKey":"health","limitType":"upperVariable","limitPropertyKey":"9"})",
         "operations.0.limitPropertyKey"},
        {R"({"type":"set","propertyKey":"health","limitType":"lowerVarialbe"})",
         "operations.0.limitPropertyKey"},
        {R"({"type":"set","propertyKey":"attack","variableIndex":"1"})", "operations.0.propertyKey"},
        {R"({"type":"set","propertyKey":"custom","variableIndex":"1"})", "operations.0.propertyKey"},
    };
    for (const Case& c : cases) {
        // Several rows expect the same key, so an error left over from the row before would
        // satisfy the check.
        engine::Log::ClearRecent();
        target->SetHealth(50);
        // Variable 0 is 1 and variable 1 is 30, so an operation applied despite its error would
        // move health away from 50.
        Model technique = Technique(c.operation, "1");
        bool checked = false;
        // A refused operation returns false, leaves the target as it was and does not run the
        // victory check.
        EXPECT_FALSE(First(technique).Execute(*owner, VariableList(technique), *target, &technique, [&] {
            checked = true;
        })) << c.operation;
        EXPECT_EQ(target->health(), 50) << c.operation;
        EXPECT_FALSE(checked);
        EXPECT_TRUE(Logged(engine::Log::Level::Error, std::string("record = t01, key = ") + c.where))
            << c.operation;
    }
    // The last row tried to write 30 over the whole custom object, which must survive as an
    // object.
    EXPECT_TRUE(target->GetJSON("custom")->IsObject());
}

TEST_F(BattleOperationTest, RoutinesApplyForTheirDuration) {
    // Applications at the firing and at each of five later round starts.
    struct Case {
        // A positive duration counts the firing itself, so "3" means the firing and two later
        // rounds. "0" and "-1" both run without end, which is six applications in six calls.
        const char* duration;
        bool armed;
        int applications;
    } cases[] = {{"3", true, 3},  {"1", true, 1},  {"2", true, 2}, {"0", true, 6},
                 {"-1", true, 6}, {"3", false, 0}, {"0", false, 0}};
    for (const Case& c : cases) {
        // The operation adds variable 0, here 1, to the owner's round, so that property counts the
        // applications.
        Model technique = Technique(std::string(R"({"target":"self","type":"add","propertyKey":"round",)") +
                                        R"("variableIndex":"0","duration":")" + c.duration + R"("})",
                                    "1");
        BattleRoutine routine(technique.jsonNode->Get("operations")->At(0));
        // The state before arming is the same for each duration; the duration takes effect when
        // Arm is called.
        EXPECT_EQ(routine.roundLeft, -1);
        EXPECT_FALSE(routine.isTriggered);
        owner->round = 0;
        if (c.armed) routine.Arm();
        // An unarmed or used-up routine may still be executed; the call then changes nothing. With
        // duration "3", calls one to three add 1 each and calls four to six add none.
        for (int application = 0; application < 6; ++application)
            routine.Execute(*owner, VariableList(technique), *target, &technique, nullptr);
        EXPECT_EQ(owner->round, c.applications)
            << "duration " << c.duration << (c.armed ? "" : " never armed");
        const bool endless = std::string(c.duration) == "0" || std::string(c.duration) == "-1";
        // After six calls the finite routines have run out and dropped the flag, while an endless
        // one keeps it.
        EXPECT_EQ(routine.isTriggered, c.armed && endless);

        // A new firing re-arms it.
        if (c.armed && c.applications < 6) {
            // Endless routines are left out because they have not stopped. For the others one call
            // after Arm must add exactly one application, even for duration "1", which was used up
            // by its first firing.
            routine.Arm();
            routine.Execute(*owner, VariableList(technique), *target, &technique, nullptr);
            EXPECT_EQ(owner->round, c.applications + 1);
        }
    }
}

}  // namespace
}  // namespace BattleTests
