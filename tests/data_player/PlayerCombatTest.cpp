// The fighting values: formulas, battle-time values, health and mana.
// Foundation rates of the fixture: coreFighting 5, coreFoundation 10,
// coreSpell 3, coreTolerance 2, coreProtection 7, coreQuickness 3,
// coreSensitivity 4, coreTackle 6.
#include "PlayerTestSupport.h"
#include "game/Controller/MainController.h"

using namespace PlayerTests;
using Tamarind::Data::PropertyValue;

namespace {

// The property is read by name through Item. Expected values of the battle-time rows already
// include the extras that FightingFormulas sets on every player.
struct FormulaCase {
    const char* json;
    const char* property;
    int expected;
};

// The base case, worked out: attackBase 50 + strength 10 * 5 + coreFighting 2 * rate 5 = 110. Mood
// 45 leaves that unchanged.
const char* kFighter = R"({"attackBase": "50", "strength": "10", "coreFighting": "2", "mood": "45"})";

// Mood scales attack in steps: 110 becomes 88 at 19, 99 at 20, 121 at 79 and 132 at 80. healthMax
// adds 50 per body and exposure * coreFoundation * rate: 500 + 400 + 150 * 1 * 10 = 2400; huge
// inputs must end at 9999, not wrap around. manaMax counts levels of known spells only: 100 + 10 *
// 20 + 2 * 3 * (3 + 2) = 330, without the 50 of p99. A stored explodeBase reads 120 lower, and
// explode adds 120 and strength back.
const FormulaCase kFormulas[] = {
    {kFighter, "attackWithoutMood", 110},
    {kFighter, "attack", 110},
    {R"({"attackBase": "50", "strength": "10", "coreFighting": "2", "mood": "100"})", "attack", 132},
    {R"({"attackBase": "50", "strength": "10", "coreFighting": "2", "mood": "19"})", "attack", 88},
    {R"({"attackBase": "50", "strength": "10", "coreFighting": "2", "mood": "20"})", "attack", 99},
    {R"({"attackBase": "50", "strength": "10", "coreFighting": "2", "mood": "79"})", "attack", 121},
    {R"({"attackBase": "50", "strength": "10", "coreFighting": "2", "mood": "80"})", "attack", 132},
    {R"({"attackBase": "5000", "mood": "40"})", "attack", 999},
    {R"({"healthBase": "9000", "body": "40"})", "healthMax", 9999},
    {R"({"healthBase": "500", "exposure": "150", "coreFoundation": "1", "body": "8"})", "healthMax", 2400},
    {R"({"healthBase": "2000000000", "exposure": "2000000000", "coreFoundation": "2"})", "healthMax", 9999},
    {R"({"manaBase": "100", "mind": "10", "coreSpell": "2",
         "spells": {"p01": {"id": "p01", "level": "3"}, "p02": {"id": "p02", "level": "2"},
                    "p99": {"id": "p99", "level": "50"}}})",
     "manaMax", 330},
    {R"({"manaBase": "9990", "mind": "1"})", "manaMax", 9999},
    {R"({"coreTolerance": "3", "body": "9", "defenseBase": "5"})", "defense", 13},
    {R"({"coreProtection": "1", "body": "3", "shieldBase": "7"})", "shield", 14},
    {R"({"speed": "9", "coreQuickness": "2", "dodgeBase": "5"})", "dodge", 20},
    {R"({"luck": "11", "coreSensitivity": "1", "hitrateBase": "5"})", "hitrate", 20},
    {R"({"explodeBase": "150", "strength": "12"})", "explodeBase", 30},
    {R"({"explodeBase": "150", "strength": "12"})", "explode", 162},
    {R"({"strength": "12"})", "explode", 132},
    {R"({"explodeBase": "100", "strength": "12"})", "explodeBase", -20},  // kept; content never stores it
    {R"({"tackleBase": "40", "speed": "9", "coreTackle": "1"})", "tackle", 91},
    // Battle: percentages of damage taken stay within 25...100.
    {R"({"defenseBase": "80"})", "defenseCurrent", 25},
    {R"({"defenseBase": "-20"})", "defenseCurrent", 100},
    {R"({"defenseBase": "30"})", "defenseCurrent", 60},
    {R"({"shieldBase": "200"})", "shieldCurrent", 25},
    {R"({"attackBase": "0"})", "attackCurrent", 1},
    {R"({"speed": "3"})", "dodgeCurrent", -7},
    {R"({"luck": "3"})", "hitrateCurrent", 7},
    // Health and mana read within their maxima.
    {R"({"healthBase": "800", "health": "900"})", "health", 800},
    {R"({"healthBase": "800", "health": "-5"})", "health", 0},
    {R"({"healthBase": "800", "health": "600"})", "healthLost", 200},
    {R"({"manaBase": "50", "mana": "70"})", "mana", 50},
};

}  // namespace

TEST_F(PlayerTest, FightingFormulas) {
    for (const auto& c : kFormulas) {
        Player player = PlayerFrom(c.json);
        // Every row gets the same extras, but only the values ending in Current use them:
        // defenseBase 30 gives 100 - (30 + 10) = 60, while attack stays 110 despite the -5.
        // attackCurrent would be -5 for a base of 0 and is held at 1.
        player.defenseExtra = 10;
        player.shieldExtra = 10;
        player.attackExtra = -5;
        player.dodgeExtra = -10;
        player.hitrateExtra = 4;
        EXPECT_EQ(std::get<int>(player.Item(c.property)), c.expected) << c.property << " of " << c.json;
    }
}

TEST_F(PlayerTest, RatesAreOneWithoutFoundations) {
    // Without content the rate of coreFighting falls back to 1, so its 2 levels add 2 where the
    // fixture's rate of 5 adds 10.
    GameController::foundations.reset();
    Player player = PlayerFrom(kFighter);
    EXPECT_EQ(player.attackWithoutMood(), 50 + 50 + 2);
}

// healthMax is worked out again on each read: 500 + 10 * 50 = 1000 leaves 900 readable, and body 2
// lowers the maximum to 600. Keeping the stored 900 untouched is what lets it return when body
// rises again.
TEST_F(PlayerTest, DerivedValuesFollowEveryChange) {
    Player player = Attached(R"({"healthBase": "500", "body": "10", "health": "900"})");
    EXPECT_EQ(player.health(), 900);
    player.SetBody(2);  // healthMax 600: reads lower, stored unchanged
    EXPECT_EQ(player.health(), 600);
    EXPECT_EQ(player.Get<std::string>("health"), "900");
    player.SetBody(10);
    EXPECT_EQ(player.health(), 900);
}

TEST_F(PlayerTest, HealthAndManaWritersBoundAndMoveTheirBars) {
    Player player = Attached(R"({"healthBase": "800", "health": "900", "manaBase": "50", "mana": "10"})");
    // Written health is bounded by the current healthMax of 800, so -10 stores 0 and 1000 stores
    // 800.
    player.SetHealth(-10);
    EXPECT_EQ(player.Get<std::string>("health"), "0");
    player.SetHealth(1000);
    EXPECT_EQ(player.Get<std::string>("health"), "800");
    EXPECT_EQ(hooks->healthBar, (std::vector<int>{-800, 800}));  // from the 800 that read, not the stored 900

    player.SetMana(70);
    EXPECT_EQ(player.Get<std::string>("mana"), "50");
    EXPECT_EQ(hooks->manaRefreshes, 1);

    // This record is not attached. Its writes are stored, but the bars on screen belong to the
    // attached player and must not move.
    Player opponent = PlayerFrom(R"({"healthBase": "800", "health": "900"})");
    opponent.SetHealth(100);
    opponent.SetMana(5);
    EXPECT_EQ(hooks->healthBar.size(), 2u);
    EXPECT_EQ(hooks->manaRefreshes, 1);
}

// These properties live in members of the player: any int is kept unclamped, here -7, and the
// record stays "{}", so nothing from a fight ends up in it.
TEST_F(PlayerTest, BattleTimeValuesAreFieldsNotStored) {
    Player player = PlayerFrom("{}");
    for (const char* name :
         {"round", "lastCellAction", "attackExtra", "defenseExtra", "shieldExtra", "dodgeExtra",
          "hitrateExtra", "explodeCurrent", "explodeExtra", "tackleCurrent", "tackleExtra"}) {
        EXPECT_EQ(std::get<int>(player.Item(name)), 0) << name;
        player.SetItem(name, PropertyValue(-7));
        EXPECT_EQ(std::get<int>(player.Item(name)), -7) << name;
    }
    // The property and the public member are the same storage, which is why formulas see a value
    // written by name.
    EXPECT_EQ(player.attackExtra, -7);
    EXPECT_EQ(player.ToString(), "{}");
}

// An opponent names only what differs from 0: its absent attributes read 0
// quietly, while a stored text that is no number is still a recorded failure,
// and the player's own record still records every absent attribute.
TEST_F(PlayerTest, AnOpponentsAbsentAttributesReadZeroWithoutAFailure) {
    using Tamarind::Controller::MainController;
    // healthMax is 200 in all rows, as an unreadable or absent body adds nothing. The rows differ
    // only in whether a failure is left behind.
    struct Case {
        bool opponent;
        const char* json;
        int healthMax;
        bool failureRecorded;
    };
    const Case cases[] = {
        {true, R"({"healthBase": "200"})", 200, false},
        {true, R"({"healthBase": "200", "body": "x"})", 200, true},
        {false, R"({"healthBase": "200"})", 200, true},
    };
    for (const auto& c : cases) {
        Player fighter = PlayerFrom(c.json);
        // Must be set before the first read, since it decides whether a missing key is recorded at
        // that moment.
        fighter.absentAttributesAreZero = c.opponent;
        MainController::exceptionMessage.clear();
        EXPECT_EQ(fighter.healthMax(), c.healthMax) << c.json;
        // Read before the message is checked, so the absent mana values have to be quiet for an
        // opponent as well.
        EXPECT_EQ(fighter.mana(), 0) << c.json;
        EXPECT_EQ(!MainController::exceptionMessage.empty(), c.failureRecorded)
            << c.json << (c.opponent ? " as opponent: " : ": ") << MainController::exceptionMessage;
    }
}
