// Whole battles on a stepped clock: against a non-player opponent to victory
// and to defeat, revival, the quit and end buttons, and the settlement.
#include "BattleTestSupport.h"

namespace BattleTests {
namespace {

// Remembers what the battle showed.
class RecordingView : public BattleView {
public:
    double ShowEnd(bool victory) override {
        ends.push_back(victory);
        return 1.0;
    }
    void HideEnd() override { ++hides; }
    void StartAttackEffect(int damage, bool) override { hits.push_back(damage); }
    void StartExplodeAttackEffect(int damage, bool) override { explosions.push_back(damage); }
    void StartMissEffect(bool) override { ++misses; }
    void PlayRoundBanner(int, std::function<void()> atFull) override {
        ++roundBanners;
        atFull();
    }
    void SetRoundLabel(int round) override { roundLabel = round; }
    std::vector<bool> ends;
    int hides = 0;
    std::vector<int> hits;
    std::vector<int> explosions;
    int misses = 0;
    int roundBanners = 0;
    int roundLabel = 0;
};

class FlowTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        battle = std::make_unique<BattleController>(&host);
        battle->view = &view;
        battle->fastForward = true;
        battle->victoryCallback = [this] { ++victories; };
        battle->defeatCallback = [this] { ++defeats; };
    }

    // Plays the local fighter by tapping the first free cell whenever it is his move.
    bool Play(const std::function<bool()>& until, double seconds = 600) {
        return RunUntil(
            [&] {
                if (battle->AwaitingLocalMove())
                    for (const CellHelper& cell : battle->cells)
                        if (cell.IsFree()) {
                            battle->OnCellClick(cell.cellIndex);
                            break;
                        }
                return until();
            },
            seconds);
    }

    std::vector<std::string> NoticeIds() const {
        std::vector<std::string> ids;
        for (const auto& n : host.notices) ids.push_back(n.id);
        return ids;
    }

    RecordingView view;
    std::unique_ptr<BattleController> battle;
    int victories = 0;
    int defeats = 0;
};

TEST_F(FlowTest, AWholeBattleToVictoryAndItsSettlement) {
    auto npc = Fighter("npc");
    battle->Init(npc, false, false);
    EXPECT_EQ(battle->self, host.player);
    EXPECT_EQ(npc->health(), npc->healthMax());
    EXPECT_EQ(host.player->health(), 400);  // the player keeps his health
    EXPECT_EQ(npc->mana(), npc->manaMax() / 5);
    EXPECT_EQ(battle->battleTurns.at(0).cellActions().size(), 9u);
    EXPECT_EQ(battle->battleTurns.at(0).hostStyleSlots().size(), 12u);
    EXPECT_FALSE(host.noticesEnabled);
    battle->OpenOpponentStatusPopup();
    EXPECT_EQ(host.statusOpened, "11010");

    ASSERT_TRUE(Play([&] { return battle->closedDown; }));
    EXPECT_EQ(view.ends, std::vector<bool>{true});
    EXPECT_EQ(victories, 1);
    EXPECT_EQ(defeats, 0);
    EXPECT_EQ(host.returns, 1);
    EXPECT_LE(npc->health(), 0);
    ASSERT_GT(battle->turn(), 9);  // more than one board
    // The ninth move fills the board: turn 10 deals the next one before its move.
    EXPECT_EQ(battle->battleTurns.at(10).cellActions().size(), 9u);
    for (int turn = 1; turn <= 9; ++turn) EXPECT_EQ(battle->battleTurns.at(turn).cellActions(), "") << turn;
    EXPECT_EQ(view.roundLabel, battle->round());
    EXPECT_EQ(view.roundBanners, battle->round() - 1);

    Player& me = *host.player;
    EXPECT_EQ(me.exposure(), 1);
    EXPECT_EQ(me.Get<std::string>("opponents.11010_.id"), "11010");
    EXPECT_EQ(me.Get<int>("opponents.11010_.count"), 1);
    EXPECT_EQ(me.Get<int>("opponents.11010_.victory"), 1);
    EXPECT_EQ(me.mood(), 55);
    EXPECT_EQ(me.fitness(), 47);
    EXPECT_EQ(me.experience(), 360);  // (20 + 100) x 300 / 100
    EXPECT_GE(me.health(), me.healthMax() * 30 / 100);
    EXPECT_EQ(host.notices, (std::vector<ShownNotice>{
                                {"battleEnd1", "", 1}, {"exposure", "+1", 1}, {"experience", "+360", 1}}));
    for (bool enabled : host.enabledAtNotice) EXPECT_TRUE(enabled);
    EXPECT_EQ(npc->attackExtra + npc->defenseExtra + npc->shieldExtra, 0);  // buffers reset at the close-down
}

TEST_F(FlowTest, ABrokenOperationIsSkippedAndTheBattleGoesOn) {
    // The strike's damage reads a variable the style does not have.
    auto styles = Json(FixtureRoot()->Get("styles")->ToString());
    styles->At(0)->Get("operations")->At(0)->Set("variableIndex", engine::json::JsonNode::MakeLeaf("9"));
    GameController::styles = std::make_shared<Tamarind::Data::StyleCollection>(styles);
    battle->Init(Fighter("npc"), false, false);
    ASSERT_TRUE(Play([&] { return battle->closedDown; }));
    EXPECT_EQ(victories, 1);
    bool struck = false;
    for (const auto& line : battle->turnLog) struck |= line.find("Strike") != std::string::npos;
    EXPECT_TRUE(struck);
    EXPECT_TRUE(Logged(engine::Log::Level::Error, "record = k01, key = operations.0.variableIndex"));
}

TEST_F(FlowTest, TheSameSeedPlaysTheSameBattle) {
    std::vector<std::vector<std::string>> logs;
    for (int run = 0; run < 2; ++run) {
        // A fresh controller: the slot names a battle leaves steer the next one's draws.
        battle = std::make_unique<BattleController>(&host);
        battle->fastForward = true;
        engine::Random::SetCurrent(std::make_shared<engine::Random>(77));
        host.player = Fighter("player");
        battle->Init(Fighter("npc"), false, false);
        ASSERT_TRUE(Play([&] { return battle->closedDown; }));
        logs.push_back(battle->turnLog);
    }
    EXPECT_EQ(logs[0], logs[1]);
    EXPECT_FALSE(logs[0].empty());
}

// A player the opponent beats: little health, and an opponent that hits hard.
class DefeatTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        host.player->Set("healthBase", "100");
        host.player->Set("health", "100");
        npc = Fighter("npc");
        npc->Set("strength", "60");
        npc->Set("healthBase", "3000");
    }
    std::shared_ptr<Player> npc;
};

TEST_F(DefeatTest, TheEndButtonGivesTheDefeatSettlement) {
    battle->Init(npc, false, false);
    ASSERT_TRUE(Play([&] { return !view.ends.empty(); }));
    EXPECT_EQ(view.ends, std::vector<bool>{false});
    EXPECT_FALSE(battle->isBattleEnd);  // the battle goes on behind the defeat panel
    EXPECT_EQ(host.player->health(), 0);
    const int turn = battle->turn();
    ASSERT_TRUE(Play([&] { return battle->turn() > turn + 1; }, 30));

    battle->EndGameButton();
    ASSERT_TRUE(RunUntil([&] { return battle->closedDown; }, 5));
    EXPECT_EQ(NoticeIds(),
              (std::vector<std::string>{"battleEnd1", "exposure", "battleEnd2", "battleEnd3", "battleEnd4"}));
    EXPECT_EQ(host.notices[2].type, -1);
    EXPECT_EQ(defeats, 1);
    EXPECT_EQ(victories, 0);
    EXPECT_EQ(host.player->health(), 30);  // 30 % of 100
    EXPECT_EQ(host.player->Get<int>("opponents.11010_.defeated"), 1);
    EXPECT_EQ(host.player->mood(), 45);
    EXPECT_EQ(host.player->fitness(), 44);
    EXPECT_EQ(host.player->experience(), 0);
    const size_t turns = battle->turnLog.size();
    runtime->Advance(30, 0.5);
    EXPECT_EQ(battle->turnLog.size(), turns);  // nothing runs after the end
}

TEST_F(DefeatTest, RevivalContinuesTheBattle) {
    battle->Init(npc, false, false);
    ASSERT_TRUE(Play([&] { return !view.ends.empty(); }));
    battle->Revival();
    EXPECT_EQ(host.player->health(), 100);
    EXPECT_EQ(view.hides, 2);  // once at the start, once now
    EXPECT_EQ(host.musicStarts, 1);
    ASSERT_TRUE(Play([&] { return view.ends.size() == 2; }));
    EXPECT_EQ(view.ends, (std::vector<bool>{false, false}));
    battle->EndGameButton();
    ASSERT_TRUE(RunUntil([&] { return battle->closedDown; }, 5));
    EXPECT_EQ(defeats, 1);
}

TEST_F(FlowTest, QuitTwiceWithinTheNoticeShowsTheDefeatPanel) {
    battle->Init(Fighter("npc"), false, false);
    ASSERT_TRUE(Play([&] { return battle->turn() >= 3; }));
    battle->QuitBattle();
    EXPECT_TRUE(battle->quitBattleClicked);
    EXPECT_EQ(NoticeIds(), std::vector<std::string>{"quitBattle"});
    EXPECT_TRUE(host.enabledAtNotice[0]);
    EXPECT_FALSE(host.noticesEnabled);
    runtime->Advance(1.5, 0.1);  // a second after the notice the latch is off
    EXPECT_FALSE(battle->quitBattleClicked);
    EXPECT_TRUE(view.ends.empty());

    battle->QuitBattle();
    battle->QuitBattle();
    EXPECT_TRUE(battle->isQuitBattle);
    EXPECT_EQ(view.ends, std::vector<bool>{false});
    EXPECT_FALSE(battle->isBattleEnd);
    battle->EndGameButton();
    ASSERT_TRUE(RunUntil([&] { return battle->closedDown; }, 5));
    EXPECT_EQ(defeats, 1);
}

TEST_F(FlowTest, TouchesOutsideTheLocalMoveAreIgnored) {
    battle->fastForward = false;
    battle->Init(Fighter("npc"), false, false);
    battle->OnCellClick(5);  // during the start banner
    EXPECT_EQ(battle->currentCell, 0);
    ASSERT_TRUE(RunUntil([&] { return battle->AwaitingLocalMove(); }, 60, 1.0 / 60));
    battle->OnCellClick(0);
    EXPECT_EQ(battle->currentCell, 0);
    int taken = 0;
    for (const CellHelper& cell : battle->cells)
        if (!cell.IsFree()) taken = cell.cellIndex;
    if (taken) {
        battle->OnCellClick(taken);
        EXPECT_EQ(battle->currentCell, 0);
    }
    int freeCell = 0;
    for (const CellHelper& cell : battle->cells)
        if (cell.IsFree()) freeCell = cell.cellIndex;
    battle->OnCellClick(freeCell);
    EXPECT_EQ(battle->currentCell, freeCell);
    battle->OnCellClick(freeCell == 1 ? 2 : 1);  // latched
    EXPECT_EQ(battle->currentCell, freeCell);
    runtime->Advance(0.1);
    EXPECT_FALSE(battle->cells[freeCell - 1].IsFree());
}

}  // namespace
}  // namespace BattleTests
