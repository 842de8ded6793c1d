// The grid's patterns and completion tests, the AI's choices, the plain
// attack's numbers and the initiative.
#include <algorithm>
#include <set>

#include "BattleTestSupport.h"
#include "game/Battle/BattleAI.h"
#include "game/Battle/BattlePatterns.h"
#include "game/Battle/BattleRules.h"
#include "game/Data/BattleTurn.h"

namespace BattleTests {
namespace {

using Tamarind::Data::Style;
using States = CellHelper::States;

TEST(BattlePatternsTest, RotationTurnsClockwiseAndKeepsTheOrder) {
    struct Case {
        std::vector<int> pattern;
        int orientation;
        std::vector<int> expected;
    } cases[] = {
        {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9}},
        {{1, 2, 3, 4, 5, 6, 7, 8, 9}, 1, {3, 6, 9, 2, 5, 8, 1, 4, 7}},
        {{1, 2, 4}, 1, {3, 6, 2}},
        {{1, 3, 5}, 2, {9, 7, 5}},
        {{1, 3, 5}, 3, {7, 1, 5}},
        {{2, 3, 8}, 2, {8, 7, 2}},
    };
    for (auto& c : cases) {
        std::vector<int> rotated = c.pattern;
        BattlePatterns::SetPatternRotation(rotated, c.orientation);
        EXPECT_EQ(rotated, c.expected)
            << BattlePatterns::GetPatternString(c.pattern) << " by " << c.orientation;
    }
    // Four quarter turns give the pattern back.
    for (const auto& base : BattlePatterns::baseStylesPatterns()) {
        std::vector<int> p(base.begin(), base.end());
        for (int i = 0; i < 4; ++i) BattlePatterns::SetPatternRotation(p, 1);
        EXPECT_EQ(p, std::vector<int>(base.begin(), base.end()));
    }
    EXPECT_EQ(BattlePatterns::GetPatternString({1, 2, 4}), "124");
    std::set<std::string> names;
    for (const auto& base : BattlePatterns::baseStylesPatterns())
        names.insert(BattlePatterns::GetPatternString({base.begin(), base.end()}));
    EXPECT_EQ(names, (std::set<std::string>{"137", "135", "124", "245", "125", "134", "136", "128", "238"}));
}

class GridTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        fighter = Fighter("player");
        fighter->ResetSelectedStyles();  // strike k01 (10 mana); s01 (20), s02 (10)
        fighter->selectedStyles[0].pattern = {1, 3, 5};
        fighter->selectedStyles[1].pattern = {3, 6, 2};
    }
    std::shared_ptr<Player> fighter;
};

TEST_F(GridTest, StrikeAndStyleDetection) {
    struct Case {
        std::vector<int> held;
        int cell;
        int mana;
        bool strike;
        const char* style;  // "" for none
    } cases[] = {
        {{1, 2}, 3, 60, true, ""},      // a line; {3, 6, 2} still misses 6
        {{1, 2}, 3, 5, false, ""},      // strike not affordable, no style completed
        {{1, 5}, 3, 60, false, "s01"},  // {1, 3, 5}
        {{1, 5}, 3, 0, false, "s01"},   // style found whatever the mana
        {{2, 6}, 3, 60, false, "s02"},
        {{1, 5, 2, 6}, 3, 60, true, "s01"},  // both styles complete: the first
                                             // in the list
        {{4, 7}, 1, 60, true, ""},
        {{5, 9}, 1, 60, true, ""},
        {{2, 8}, 5, 60, true, ""},
        {{1}, 3, 60, false, ""},
        {{7, 8}, 3, 60, false, ""},  // the held cells must be on the line with
                                     // the cell
    };
    for (const Case& c : cases) {
        fighter->cellPattern = c.held;
        fighter->SetMana(c.mana);
        SCOPED_TRACE(testing::Message() << "held " << testing::PrintToString(c.held) << " + " << c.cell);
        EXPECT_EQ(BattlePatterns::CheckStrike(c.cell, *fighter), c.strike);
        const Style* style = BattlePatterns::CheckStyle(c.cell, *fighter);
        EXPECT_EQ(style ? style->id() : std::string(), c.style);
    }
    fighter->strike.reset();
    fighter->cellPattern = {1, 2};
    EXPECT_FALSE(BattlePatterns::CheckStrike(3, *fighter));
}

TEST_F(GridTest, BoardsAndSlotsAsTheHostDealsThem) {
    std::set<std::string> templates;
    for (const auto& t : BattlePatterns::cellActionsList()) {
        std::string digits;
        for (int a : t) digits += static_cast<char>('0' + a);
        templates.insert(digits);
    }
    std::set<std::string> boards;
    for (int deal = 0; deal < 200; ++deal) {
        std::string board = BattlePatterns::DealBoard(engine::Random::Current());
        boards.insert(board);
        std::sort(board.begin(), board.end());
        EXPECT_TRUE(templates.count(board)) << board;  // a shuffled template
    }
    EXPECT_GT(boards.size(), 50u);

    std::array<std::string, 3> names;
    for (int deal = 0; deal < 100; ++deal) {
        const auto before = names;
        const std::string slots = BattlePatterns::DealSlots(*fighter, names, "", engine::Random::Current());
        ASSERT_TRUE(Tamarind::Data::BattleTurn::IsSlotText(slots)) << slots;
        EXPECT_EQ(slots, names[0] + names[1] + names[2]);
        EXPECT_TRUE(names[0] != names[1] && names[1] != names[2] && names[0] != names[2]) << slots;
        // A slot never takes a name one of the views still carries.
        EXPECT_EQ(std::count(before.begin(), before.end(), names[0]), 0) << slots;
        EXPECT_NE(names[1], before[1]);
        EXPECT_NE(names[1], before[2]);
        EXPECT_NE(names[2], before[2]);
    }
    // Read from a slot string: the selected styles get their rotated patterns; a third slot without style
    // stays unused.
    BattlePatterns::DealSlots(*fighter, names, "135212411283", engine::Random::Current());
    EXPECT_EQ(fighter->selectedStyles[0].pattern, (std::vector<int>{9, 7, 5}));
    EXPECT_EQ(fighter->selectedStyles[0].patternOrientation, 2);
    EXPECT_EQ(fighter->selectedStyles[1].pattern, (std::vector<int>{3, 6, 2}));
    EXPECT_EQ(names, (std::array<std::string, 3>{"1352", "1241", "1283"}));
}

TEST_F(GridTest, AIChoicesByLevelWithAFixedPercentile) {
    auto npc = Fighter("npc");
    npc->ResetSelectedStyles();  // strike k01; style s03
    npc->selectedStyles[0].pattern = {7, 8, 4};
    BattlePatterns::Grid grid;
    auto deal = [&grid](const char* states) {
        for (int i = 0; i < 9; ++i) grid[i] = {i + 1, static_cast<States>(states[i] - '0'), false};
    };
    // Local fighter holds 1 and 2 (3 completes his strike line), opponent 7 and 8
    // (9 completes his line, 4 his style). Free: 3 mana, 4 none, 5 attack, 6 mana, 9 none.
    deal("331201442");
    fighter->cellPattern = {1, 2};
    npc->cellPattern = {7, 8};
    fighter->SetMana(60);
    npc->SetMana(40);
    struct Case {
        int level;
        int percentile;
        int localMana;
        int opponentMana;
        std::set<int> allowed;
    } cases[] = {
        {3, 10, 60, 40, {3}},  // blocks the strike
        {3, 75, 60, 40, {9}},  // no block: completes his own strike line
        {3, 95, 60, 40, {5}},  // neither: the attack cell
        {3, 75, 60, 0, {4}},   // his strike unaffordable: his style cell, mana not tested
        {3, 10, 5, 40, {9}},   // local strike unaffordable and no style: completes own
        {1, 10, 60, 40, {3}},
        {1, 20, 60, 40, {9}},
        {1, 50, 60, 40, {5}},
        {0, 40, 60, 40, {5}},
        {0, 60, 60, 40, {3, 4, 5, 6, 9}},  // a random free cell
        {5, 0, 60, 40, {3, 4, 5, 6, 9}},   // unknown level: always random
        {-1, 0, 60, 40, {3, 4, 5, 6, 9}},
    };
    for (const Case& c : cases) {
        fighter->SetMana(c.localMana);
        npc->SetMana(c.opponentMana);
        for (int draw = 0; draw < 20; ++draw) {
            const int cell =
                BattleAI::GetAICell(grid, *fighter, *npc, c.level, engine::Random::Current(), c.percentile);
            EXPECT_TRUE(c.allowed.count(cell))
                << "level " << c.level << ", r " << c.percentile << ": " << cell;
        }
    }
    // Best kind: attack before mana before none.
    npc->SetMana(0);
    fighter->SetMana(0);
    deal("332221442");
    EXPECT_EQ(BattleAI::GetAICell(grid, *fighter, *npc, 3, engine::Random::Current(), 99), 6);
    deal("343434342");
    EXPECT_EQ(BattleAI::GetAICell(grid, *fighter, *npc, 3, engine::Random::Current(), 99), 9);
    deal("343434343");
    EXPECT_EQ(BattleAI::GetAICell(grid, *fighter, *npc, 3, engine::Random::Current(), 99), 0);
}

TEST(BattleNumbersTest, PlainAttackDamageAndRounding) {
    struct Case {
        int attack, explode, defense, shield, damage;
    } cases[] = {
        {25, 110, 100, 100, 28},  // 27.5 rounds to 28
        {25, 110, 25, 25, 9},     // max(9, -122)
        {5, 150, 100, 100, 8},    // 7.5 rounds to 8
        {5, 130, 100, 100, 6},    // 6.5 rounds to 6 (ties to even)
        {100, 100, 80, 70, 50},   // 100 + 150 - 200
        {100, 100, 50, 50, 33},   // the third of v
        {1, 100, 25, 25, 0},     {9999, 300, 100, 100, 29997},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BattleRules::PlainAttackDamage(c.attack, c.explode, c.defense, c.shield), c.damage)
            << c.attack << " x " << c.explode << "% vs " << c.defense << "/" << c.shield;
}

TEST(BattleNumbersTest, NetsOfHitAndDodge) {
    struct Case {
        int hitrate, dodge, hitNet, dodgeNet;
    } cases[] = {
        {150, 20, 85, 0}, {50, 60, 0, 10}, {30, 30, 0, 0}, {20, 200, 0, 85}, {-5, 0, 0, 5}, {40, 10, 30, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BattleRules::HitNet(c.hitrate, c.dodge), c.hitNet) << c.hitrate << " vs " << c.dodge;
        EXPECT_EQ(BattleRules::DodgeNet(c.hitrate, c.dodge), c.dodgeNet) << c.hitrate << " vs " << c.dodge;
    }
}

TEST(BattleNumbersTest, VictoryExperienceAndItsNotice) {
    struct Case {
        int mind, extra, experience;
        int64_t earned, shown;
    } cases[] = {
        {20, 0, 300, 360, 360},  // a float product would show 359
        {0, 0, 300, 300, 300},  {33, 0, 7, 9, 9}, {20, 50, 300, 540, 360}, {20, 10, 301, 397, 361},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BattleRules::VictoryExperience(c.mind, c.extra, c.experience), c.earned);
        EXPECT_EQ(BattleRules::ShownExperience(c.mind, c.experience), c.shown);
    }
}

TEST_F(GridTest, InitiativeAndItsAccumulation) {
    // tackleCurrent of both, tackle + tackleExtra of both, host or guest ->
    // who opens, both values after, and who goes first at round starts afterwards.
    struct Case {
        int selfCurrent, opponentCurrent, selfGain, opponentGain;
        bool guest;
        bool selfSide;
        int selfAfter, opponentAfter;
    } cases[] = {
        {40, 30, 40, 30, false, true, 40, 60},
        {30, 40, 30, 40, false, false, 60, 40},
        {30, 30, 30, 30, false, true, 30, 60},  // a tie goes to the host
        {30, 30, 30, 30, true, false, 60, 30},
        {50, 50, 0, 0, false, true, 50, 50},  // no tackle: nothing accumulates
    };
    BattleController battle(&host);
    battle.self = Fighter("player");
    battle.opponent = Fighter("npc");
    for (const Case& c : cases) {
        battle.isGuest = c.guest;
        battle.self->Set("tackleBase", "0");
        battle.self->Set("speed", "0");
        battle.opponent->Set("tackleBase", "0");
        battle.opponent->Set("speed", "0");
        battle.self->tackleExtra = c.selfGain;
        battle.opponent->tackleExtra = c.opponentGain;
        battle.self->tackleCurrent = c.selfCurrent;
        battle.opponent->tackleCurrent = c.opponentCurrent;
        battle.SetSelfSide();
        EXPECT_EQ(battle.selfSide, c.selfSide);
        EXPECT_EQ(battle.self->tackleCurrent, c.selfAfter);
        EXPECT_EQ(battle.opponent->tackleCurrent, c.opponentAfter);
    }
    // Equal tackle: the host opens the first board, the guest the next, then the host.
    battle.isGuest = false;
    battle.self->tackleExtra = battle.opponent->tackleExtra = 0;
    battle.self->Set("tackleBase", "20");
    battle.opponent->Set("tackleBase", "20");
    battle.self->tackleCurrent = battle.opponent->tackleCurrent = 20;
    std::vector<bool> opens;
    std::vector<bool> firstAtRoundStart;
    for (int board = 0; board < 4; ++board) {
        battle.SetSelfSide();
        opens.push_back(battle.selfSide);
        firstAtRoundStart.push_back(&battle.FirstInInitiative() == battle.self.get());
    }
    EXPECT_EQ(opens, (std::vector<bool>{true, false, true, false}));
    // 20 vs 40, 40 vs 40, 40 vs 60, 60 vs 60: the one who waited catches up; ties go to the host.
    EXPECT_EQ(firstAtRoundStart, (std::vector<bool>{false, true, false, true}));
    EXPECT_EQ(battle.self->tackleCurrent, 60);
    EXPECT_EQ(battle.opponent->tackleCurrent, 60);
}

}  // namespace
}  // namespace BattleTests
