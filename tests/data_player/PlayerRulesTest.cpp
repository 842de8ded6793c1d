// The rule engine reading and writing a real player record: the property
// table must hold every attribute name the content's rules use, with a writer
// exactly where rules may change the attribute.
#include "PlayerTestSupport.h"
#include "game/Data/Condition.h"
#include "game/Data/Operation.h"
#include "game/Data/Variable.h"
#include "game/Data/VariableList.h"

using namespace PlayerTests;
using Tamarind::Data::Condition;
using Tamarind::Data::Model;
using Tamarind::Data::Operation;
using Tamarind::Data::Variable;
using Tamarind::Data::VariableList;

namespace {

// Attributes the rules may write.
const char* kWritable[] = {
    "sprite",
    "socketId",
    "saveIndex",
    "endless",
    "completed",
    "bundleVersion",
    "dataVersion",
    "time",
    "serverTime",
    "day",
    "daysHome",
    "daysWork",
    "daysLeave",
    "daysLazy",
    "daysForceHome",
    "daysForceWork",
    "daysNoCash",
    "daysFullMood",
    "daysFullFitness",
    "daysFullWorkRelation",
    "weekHomeEntertainment",
    "lastAction",
    "lastOfficeLeaveFailDay",
    "workAssessmentFailureCount",
    "officeLeaveFailureCount",
    "lastIncidentId",
    "lastStoryId",
    "cash",
    "salary",
    "penalty",
    "rent",
    "transportation",
    "household",
    "utility",
    "energy",
    "energyMax",
    "energyRecoverRate",
    "energyRecoverDurationInSecond",
    "energyAction",
    "mood",
    "fitness",
    "experience",
    "exposure",
    "workExistence",
    "workExperience",
    "workRelation",
    "workPerformance",
    "workPosition",
    "workMeetingExtra",
    "workDealingExtra",
    "workPresentationExtra",
    "workPracticeExtra",
    "strength",
    "body",
    "speed",
    "mind",
    "luck",
    "existenceOfficeAction",
    "existenceOfficeHea",
    "healthPercentOfficeHea",
    "existenceOfficeIncident",
    "moodOfficeEntertain",
    "moodOfficeTask",
    "moodBattleVictory",
    "moodBattleDefeat",
    "workRelationOfficeSocial",
    "workRelationOfficeLeave",
    "workPerformanceOfficeLeave",
    "workPerformanceOfficeAssessment",
    "fitnessAction",
    "fitnessHomeRest",
    "fitnessBattleVictory",
    "fitnessBattleDefeat",
    "maxOfficeTasks",
    "healthMinPercentOnBattleFinish",
    "entertainmentMovieLimit",
    "coreStyle",
    "coreSpell",
    "coreFoundation",
    "coreFighting",
    "coreTackle",
    "coreTolerance",
    "coreProtection",
    "coreQuickness",
    "coreSensitivity",
    "coreFightingMax",
    "coreTackleMax",
    "coreToleranceMax",
    "coreProtectionMax",
    "coreQuicknessMax",
    "coreSensitivityMax",
    "coreFist",
    "coreFinger",
    "coreKick",
    "coreBlade",
    "coreSpear",
    "coreHidden",
    "coreBreath",
    "healthBase",
    "manaBase",
    "attackBase",
    "tackleBase",
    "healthRecoverExtra",
    "battleExperiencePercentExtra",
    "health",
    "mana",
    "equipmentCapacity",
    "round",
    "lastCellAction",
    "attackExtra",
    "defenseExtra",
    "shieldExtra",
    "dodgeExtra",
    "hitrateExtra",
    "explodeCurrent",
    "explodeExtra",
    "tackleCurrent",
    "tackleExtra",
};

// Attributes the rules may only read: identity, derived and stored-only values.
const char* kReadOnly[] = {
    "id",
    "name",
    "description",
    "title",
    "isNPC",
    "ai",
    "dayOfWeek",
    "dayOfMonth",
    "dayOfYear",
    "week",
    "month",
    "year",
    "dailySalary",
    "moodDeducted",
    "workExperiencePercent",
    "defenseBase",
    "shieldBase",
    "dodgeBase",
    "hitrateBase",
    "explodeBase",
    "healthMax",
    "healthLost",
    "manaMax",
    "attackWithoutMood",
    "attack",
    "defense",
    "shield",
    "dodge",
    "hitrate",
    "explode",
    "tackle",
    "attackCurrent",
    "defenseCurrent",
    "shieldCurrent",
    "dodgeCurrent",
    "hitrateCurrent",
    "spellsLevelTotal",
    "equipmentAmount",
};

// ParseOrFail hands back an empty object when the text does not parse, so a typo in a rule text
// records a failure and leaves a record without variables or operations.
Model RuleRecord(const std::string& json) {
    return Model(ParseOrFail(json));
}

}  // namespace

// Each name is looked up in the table, which catches a missing attribute or a wrong writer; a
// table entry named in neither list is not checked. An attribute added to the table therefore
// belongs in one of the two lists as well.
TEST(PlayerPropertyTable, HoldsEveryAttributeWithWritersWhereRulesMayWrite) {
    const auto& table = Player::PropertyTableOfPlayer();
    for (const char* name : kWritable) {
        const auto* property = table.Find(name);
        // Fatal because the next line dereferences the result. The first missing name thus ends
        // the test, and later names are not looked at.
        ASSERT_NE(property, nullptr) << name;
        EXPECT_TRUE(property->write) << name << " should be writable";
    }
    for (const char* name : kReadOnly) {
        const auto* property = table.Find(name);
        ASSERT_NE(property, nullptr) << name;
        EXPECT_FALSE(property->write) << name << " should be read only";
    }
}

// The conditions compare numbers computed from the records with exact constants, so a formula
// change that moves one of these results shows up here. With the inputs below, attack must come to
// 132, day 5 must read as weekday 0, and a defense base of 80 with 10 extra must give a current
// defense of 25. The last case sets two computed values against each other: 132 > 25.
TEST_F(PlayerTest, ConditionsReadDerivedValuesOfSelfAndOpponent) {
    Player self = Attached(R"({"attackBase": "50", "strength": "10", "coreFighting": "2", "mood": "100",
                               "day": "5", "coreTolerance": "3"})");
    Player opponent = PlayerFrom(R"({"defenseBase": "80"})");
    // Set as a plain field after construction, so the extra does not come from the JSON text and
    // must be in place before the conditions run.
    opponent.defenseExtra = 10;
    struct Case {
        const char* condition;
        bool holds;
    } cases[] = {
        {R"({"leftVariable": {"source": "self", "value": "attack"}, "comparison": "==",
             "rightVariable": {"source": "constant", "value": "132"}})",
         true},
        {R"({"leftVariable": {"source": "self", "value": "dayOfWeek"}, "comparison": "==",
             "rightVariable": {"source": "constant", "value": "0"}})",
         true},
        {R"({"leftVariable": {"source": "opponent", "value": "defenseCurrent"}, "comparison": "==",
             "rightVariable": {"source": "constant", "value": "25"}})",
         true},
        // coreExtra: 100 + rate 2 x level 3.
        {R"({"leftVariable": {"source": "coreExtra", "value": "coreTolerance"}, "comparison": "==",
             "rightVariable": {"source": "constant", "value": "106"}})",
         true},
        {R"({"leftVariable": {"source": "self", "value": "attack"}, "comparison": ">",
             "rightVariable": {"source": "opponent", "value": "defenseCurrent"}})",
         true},
    };
    for (const auto& c : cases) {
        // The variable list is empty and the context is null because these conditions name their
        // sources directly. The opponent pointer does matter: two of the cases read from it.
        Condition condition(ParseOrFail(c.condition));
        EXPECT_EQ(condition.Validate(self, VariableList(), nullptr, &opponent), c.holds) << c.condition;
    }
}

// The operations take different paths: an operand from a variable, two upper bounds, a derived
// attribute, a dotted key and an obtained style. Cash becomes 100 + 100 x 0.5 = 150; mood 90 + 25
// = 115 is held at 100; exposure 480 + 40 = 520 is held at 500; 11.5 is stored as the whole number
// 12.
TEST_F(PlayerTest, OperationsWriteThroughTheWritersWithTheirBoundsAndNotices) {
    Player self = Attached(R"({"cash": "100", "mood": "90", "exposure": "480", "attackBase": "10"})");
    Model incident = RuleRecord(R"({
      "variables": [{"source": "self", "value": "cash", "modifier": "multiply",
                     "variable": {"source": "constant", "value": "0.5"}}],
      "operations": [
        {"type": "add", "propertyKey": "cash", "value": "0", "useVariable": true},
        {"type": "add", "propertyKey": "mood", "value": "25"},
        {"type": "add", "propertyKey": "exposure", "value": "40"},
        {"type": "add", "propertyKey": "attack", "value": "40"},
        {"type": "set", "propertyKey": "incidents.i01.count", "value": "11.5"},
        {"type": "obtain", "propertyKey": "styles", "value": "s02"}
      ]})");
    // The incident serves twice: its variables resolve the position used by the first operation,
    // and the record itself is passed as the context. The list runs in the order written, which
    // fixes the order of the notices checked below.
    Operation::ExecuteAll(Operation::ListOf(incident), self, VariableList(incident), &incident);

    EXPECT_EQ(self.cash(), 150);
    EXPECT_EQ(self.mood(), 100);
    EXPECT_EQ(self.exposure(), 500);
    EXPECT_EQ(self.attackBase(), 10);  // the derived attack has no writer
    EXPECT_EQ(self.Get<std::string>("incidents.i01.count"), "12");
    ASSERT_EQ(self.styles().size(), 1u);
    EXPECT_EQ(self.styles()[0].Get<std::string>("name"), "詠春");
    // Notices report the change that took effect, not the amount asked for: the rule adds 40 to
    // exposure but the notice shows +20, because 480 stops at 500. Mood shows a phrase in place of
    // a number. The derived attack and the dotted count raise nothing.
    const std::vector<ShownNotice> expected = {
        {"cash", 1, "+50", 1}, {"mood", 1, "變好了", 1}, {"exposure", 1, "+20", 1}, {"", 1, "詠春", 0}};
    EXPECT_EQ(hooks->notices, expected);
}
