// PvP in one process: two battle controllers, host and guest, hand each other
// their turn records; records from the peer that break the rules end the match.
#include <algorithm>
#include <utility>

#include "BattleTestSupport.h"
#include "game/Battle/BattleRules.h"

namespace BattleTests {
namespace {

using Tamarind::Data::BattleTurn;

// Carries records to the peer as the game server relays them: serialised and parsed again.
class PairLink : public BattleController::PvpLink {
public:
    // Delivery is synchronous: the peer's ReceiveBattleTurn runs inside the sender's call. The
    // text is logged before the peer is looked at, so with a null peer the record still lands in
    // `sent` and goes no further. Going through text also gives the peer a record of its own,
    // sharing no node with the sender's.
    void SendBattleTurn(const BattleTurn& turn) override {
        sent.push_back(turn.ToString());
        if (peer) peer->ReceiveBattleTurn(BattleTurn(turn.ToString()));
    }
    // The peer learns of it as of a lost connection, a little later (the
    // leaver's notices take their time first).
    void DisconnectPvp() override {
        // Counted on every call, also when the peer is already gone, so a test that expects
        // exactly 1 notices a second hang-up.
        ++disconnects;
        // The peer is taken out before anything is scheduled, so a second call finds null and
        // schedules nothing. Clearing back->peer cuts the other direction too: when the abandoned
        // controller later hangs up through its own link, no notice comes back to the side that
        // left first.
        if (BattleController* gone = std::exchange(peer, nullptr)) {
            if (back) back->peer = nullptr;
            engine::Runtime::Current().After(this, 3.0, [gone] { gone->GiveUpPvp("the peer left"); });
        }
    }
    // The delayed notice is registered under this link and holds a raw controller pointer.
    // Cancelling it here keeps it from firing after the match is torn down, which works because
    // the links are declared after the controllers and so are destroyed before them.
    ~PairLink() override { engine::Runtime::Current().StopAll(this); }
    // Not owned. Null means nobody listens and records are merely logged.
    BattleController* peer = nullptr;
    // The link of the opposite direction, needed just to cut that direction on a disconnect.
    PairLink* back = nullptr;
    std::vector<std::string> sent;
    int disconnects = 0;
};

// Both fixture links keep a null peer, so host_ and guest do not hear each other. A test feeds
// records to one of them by hand and reads the link's log and disconnect count.
class PvpTest : public BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        guestHost.player = Fighter("player");
        guestHost.player->Set("id", "p2");
        guestHost.player->Set("speed", "9");
        guestHost.player->Set("strength", "14");
        guestHost.player->Set("luck", "20");
        // Long enough a match for several boards.
        for (auto* p : {host.player.get(), guestHost.player.get()}) p->Set("healthBase", "900");
        for (auto* b : {&host_, &guest}) {
            b->fastForward = true;
        }
        host_.pvpLink = &hostLink;
        guest.pvpLink = &guestLink;
    }
    // The trip through text yields a player that shares no node with the original, so a battle can
    // change its opponent while the saved career stays as it was.
    static std::shared_ptr<Player> CopyOf(const Player& p) {
        return std::make_shared<Player>(Json(p.ToString()));
    }

    RecordingHost guestHost;
    BattleController host_{&host};
    BattleController guest{&guestHost};
    PairLink hostLink;
    PairLink guestLink;
};

// Runs two controllers that share nothing but the links and the runtime, then compares their
// results crosswise, since one side's self is the other side's opponent.
TEST_F(PvpTest, HostAndGuestPlayTheSameBattle) {
    // Taken once before the first seed and compared after each one, so a career written to in any
    // match shows up.
    const std::string savedHost = host.player->ToString();
    const std::string savedGuest = guestHost.player->ToString();
    for (uint64_t seed : {1, 2, 3, 4, 5, 6}) {
        SCOPED_TRACE(seed);
        // A new generator for each seed makes every match repeatable on its own, whatever the one
        // before it drew. It is set once for the process, not once per controller, so equal seeds
        // on both sides are not what makes the two battles agree.
        engine::Random::SetCurrent(std::make_shared<engine::Random>(seed));
        host.notices.clear();
        guestHost.notices.clear();
        BattleController hostBattle(&host);
        BattleController guestBattle(&guestHost);
        // New links for each seed start with an empty log and a zero count, which the exact
        // numbers below rely on.
        PairLink toGuest;
        PairLink toHost;
        hostBattle.pvpLink = &toGuest;
        guestBattle.pvpLink = &toHost;
        hostBattle.fastForward = guestBattle.fastForward = true;
        // Both directions are wired before the first Init, because the host sends its opening
        // record from within Init.
        toGuest.peer = &guestBattle;
        toGuest.back = &toHost;
        toHost.peer = &hostBattle;
        toHost.back = &toGuest;

        // The host has to start first: its Init delivers turn 0 to guestBattle, which finds the
        // record waiting when its own Init runs. Each side gets its real player as self and a copy
        // of the other's as opponent.
        hostBattle.Init(CopyOf(*guestHost.player), true, false, host.player);
        ASSERT_EQ(toGuest.sent.size(), 1u);  // turn 0: board and slots
        guestBattle.Init(CopyOf(*host.player), true, true, guestHost.player);
        EXPECT_EQ(guestBattle.battleTurns.at(0).ToString(), hostBattle.battleTurns.at(0).ToString());
        EXPECT_EQ(guestBattle.selfStyleSlots, hostBattle.opponentStyleSlots);
        EXPECT_EQ(guestBattle.opponentStyleSlots, hostBattle.selfStyleSlots);
        for (int i = 0; i < 9; ++i) EXPECT_EQ(guestBattle.cells[i].state, hostBattle.cells[i].state);
        // Exactly one side has the opening move; if both agreed on selfSide, both would move or
        // both would wait.
        EXPECT_NE(hostBattle.selfSide, guestBattle.selfSide);

        // Nobody touches: every move is the automatic one, after the delay.
        ASSERT_TRUE(RunUntil([&] { return hostBattle.isBattleEnd && guestBattle.isBattleEnd; }, 4000, 0.25));
        // A board has nine cells, so more than nine logged turns need a second board.
        ASSERT_GT(hostBattle.turnLog.size(), 9u);  // boards were dealt again
        EXPECT_EQ(hostBattle.turnLog, guestBattle.turnLog);
        EXPECT_EQ(hostBattle.self->health(), guestBattle.opponent->health());
        EXPECT_EQ(hostBattle.opponent->health(), guestBattle.self->health());
        EXPECT_EQ(hostBattle.self->mana(), guestBattle.opponent->mana());
        EXPECT_EQ(hostBattle.opponent->mana(), guestBattle.self->mana());
        // isBattleEnd is also set when a match is given up, so this tells a battle fought to the
        // end from an aborted one.
        EXPECT_TRUE(hostBattle.self->health() <= 0 || guestBattle.self->health() <= 0);

        // The winner settles on his copy and leaves; the saved careers are untouched.
        BattleController& winner = hostBattle.opponent->health() <= 0 ? hostBattle : guestBattle;
        // Comparing addresses finds the host object that belongs to the winning controller, as
        // either side may win depending on the seed.
        RecordingHost& winnerHost = &winner == &hostBattle ? host : guestHost;
        EXPECT_TRUE(winner.closedDown);
        ASSERT_FALSE(winnerHost.notices.empty());
        EXPECT_EQ(winnerHost.notices.back().id, "pvpTrialFinish");
        EXPECT_EQ(winner.self->exposure(), 1);
        EXPECT_EQ(host.player->ToString(), savedHost);
        EXPECT_EQ(guestHost.player->ToString(), savedGuest);
        // The two counts are summed because the side that leaves first differs with the winner.
        EXPECT_EQ(toGuest.disconnects + toHost.disconnects, 2);
        EXPECT_TRUE(hostBattle.battleTurns.empty());
        // Each idle move was announced at half the delay, with notices on just for it.
        const ShownNotice announced{"pvpAutoCellDelay", "2", 0};
        EXPECT_NE(std::find(host.notices.begin(), host.notices.end(), announced), host.notices.end());
    }
}

// The host alone; the test plays the guest's part by hand.
class PvpPeerTest : public PvpTest {
protected:
    // Leaves host_ waiting for turn 1 from the guest, with no automatic guest behind the link.
    // Speed is set again on each call because host.player outlives the single case and would keep
    // the value of the previous one.
    void StartWaitingForTheGuest(const std::string& guestLuck = "20", const std::string& hostSpeed = "6") {
        auto peer = CopyOf(*guestHost.player);
        peer->Set("tackleBase", "900");  // the guest opens every board
        peer->Set("luck", guestLuck);
        host.player->Set("speed", hostSpeed);
        host_.battleTurns.clear();  // as a new match's "startBattle" does
        host_.Init(peer, true, false, host.player);
        ASSERT_FALSE(host_.selfSide);
    }
    // The cell is passed as text so that a test can send values no real move would carry. Side 1
    // is the guest, and since the guest opens, its moves are the odd turns: 1, then 3 after the
    // host's reply.
    void Move(int turn, const std::string& cell) {
        host_.ReceiveBattleTurn(BattleTurn(R"({"turn":")" + std::to_string(turn) +
                                           R"(", "side":"1", "cellIndex":")" + cell +
                                           R"(", "hitrateRand":"50", "dodgeRand":"50"})"));
    }
};

// Cells are numbered 1 to 9, so "12" lies above the range and "-1" below it. "taken" is a legal
// index that is no longer free: cell 5 is played on turn 1 and sent again on turn 3.
TEST_F(PvpPeerTest, AMoveOutsideTheFreeCellsGivesTheMatchUp) {
    for (const char* cell : {"12", "-1", "taken"}) {
        SCOPED_TRACE(cell);
        engine::Log::ClearRecent();
        hostLink.disconnects = 0;
        StartWaitingForTheGuest();
        int turn = 1;
        if (std::string(cell) == "taken") {
            Move(1, "5");
            ASSERT_TRUE(RunUntil([&] { return host_.turn() == 3; }, 30));  // the host's automatic move
            // Records count cells from 1 and the array from 0, so cell 5 is cells[4].
            EXPECT_FALSE(host_.cells[4].IsFree());
            turn = 3;
        }
        const size_t moves = host_.turnLog.size();
        Move(turn, std::string(cell) == "taken" ? "5" : cell);
        // Two seconds are well under the nine after which a silent guest is given up, so the end
        // seen below comes from the record itself.
        runtime->Advance(2, 0.1);
        EXPECT_TRUE(host_.isBattleEnd);
        EXPECT_EQ(hostLink.disconnects, 1);
        EXPECT_EQ(host_.turnLog.size(), moves);  // no illegal move is played
        // The error quotes the refused record, so the log shows which cell was sent.
        EXPECT_TRUE(Logged(engine::Log::Level::Error,
                           "cellIndex\":\"" + std::string(cell == std::string("taken") ? "5" : cell)));
        // Giving up ends the battle without closing it down in these two seconds, unlike the
        // winner's finish in the test above.
        EXPECT_FALSE(host_.closedDown);
    }
}

// The received rolls decide: an explosive hit up to the hit net, a dodge up to the dodge net.
TEST_F(PvpPeerTest, TheRollsOfAReceivedMoveDecideHitExplosionAndDodge) {
    // A roll succeeds when it is at or below its net. With hit net 85 a roll of 85 explodes and 86
    // is a plain hit; with dodge net 16 a roll of 16 dodges and 17 is hit. A net of 0 is out of
    // reach even for a roll of 1, as the last row shows.
    struct Case {
        const char* guestLuck;  // the guest's hitrate
        const char* hostSpeed;  // the host's dodge
        int hitrateRand, dodgeRand;
        const char* outcome;
    } cases[] = {
        {"156", "6", 85, 1, "explode"},  // hit net 85 (150 capped)
        {"156", "6", 86, 1, "hit"},     {"156", "6", 1, 100, "explode"},
        {"0", "16", 50, 16, "dodged"},                                // dodge net 16
        {"0", "16", 50, 17, "hit"},     {"0", "16", 1, 1, "dodged"},  // no hit net: never explodes
        {"6", "6", 1, 1, "hit"},                                      // both nets 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.guestLuck << "/" << c.hostSpeed << " rolls " << c.hitrateRand
                                        << "/" << c.dodgeRand);
        StartWaitingForTheGuest(c.guestLuck, c.hostSpeed);
        // Cell indexes start at 1, so 0 can mean "none found yet". The board is dealt anew in each
        // case, so the attack cell has to be looked up.
        int attackCell = 0;
        for (const CellHelper& cell : host_.cells)
            if (!attackCell && cell.state == CellHelper::States::Attack) attackCell = cell.cellIndex;
        ASSERT_NE(attackCell, 0);
        Player& me = *host_.self;
        Player& peer = *host_.opponent;
        // Health and both possible damages are worked out before the move is sent, from the values
        // the attack starts with. Afterwards the current values may have changed.
        const int before = me.health();
        const int exploded =
            BattleRules::PlainAttackDamage(peer.attackCurrent(), peer.explode() + peer.explodeExtra,
                                           me.defenseCurrent(), me.shieldCurrent());
        const int plain = BattleRules::PlainAttackDamage(peer.attackCurrent(), 100, me.defenseCurrent(),
                                                         me.shieldCurrent());
        // If both damages were equal, the health check could not tell an explosion from a plain
        // hit.
        ASSERT_GT(exploded, plain);
        host_.ReceiveBattleTurn(BattleTurn(R"({"turn":"1", "side":"1", "cellIndex":")" +
                                           std::to_string(attackCell) + R"(", "hitrateRand":")" +
                                           std::to_string(c.hitrateRand) + R"(", "dodgeRand":")" +
                                           std::to_string(c.dodgeRand) + R"("})"));
        // Stops as soon as turn 2 begins, before the host's own automatic move can alter the
        // figures compared below.
        ASSERT_TRUE(RunUntil([&] { return host_.turn() == 2; }, 10));
        const std::string outcome = c.outcome;
        const int expected = outcome == "explode" ? exploded : outcome == "hit" ? plain : 0;
        EXPECT_EQ(before - me.health(), expected);
        // explodeCurrent is a percentage: a dodge leaves it at 100 just as a plain hit does.
        EXPECT_EQ(peer.explodeCurrent, outcome == "explode" ? peer.explode() + peer.explodeExtra : 100);
    }
}

TEST_F(PvpPeerTest, AMoveThatDoesNotComeInTimeGivesTheMatchUp) {
    StartWaitingForTheGuest();
    // The limit is 4 + 5 = 9 seconds. After 8 the host still waits; the further 4 bring it to 12,
    // past the limit.
    runtime->Advance(8, 0.1);  // pvpAutoCellDelay 4 + connectionTimeout 5
    EXPECT_FALSE(host_.isBattleEnd);
    runtime->Advance(4, 0.1);
    EXPECT_TRUE(host_.isBattleEnd);
    EXPECT_EQ(hostLink.disconnects, 1);
    EXPECT_TRUE(Logged(engine::Log::Level::Error, "did not come in time"));
}

TEST_F(PvpTest, AGuestRefusesABrokenOpeningRecord) {
    // Each row spoils one thing in a record that is otherwise well formed: a letter in the board,
    // a tenth board digit, host slots one digit short, a last slot group ending in 4 where the
    // good record has 2381, and empty guest slots.
    struct Case {
        const char* board;
        const char* hostSlots;
        const char* guestSlots;
    } cases[] = {
        {"01200011x", "137012401283", "245313602381"},
        {"0120001122", "137012401283", "245313602381"},
        {"012000112", "13701240128", "245313602381"},
        {"012000112", "137012401283", "245313602384"},
        {"012000112", "137012401283", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.board + std::string(" ") + c.hostSlots + " " + c.guestSlots);
        engine::Log::ClearRecent();
        guestLink.disconnects = 0;
        BattleTurn opening(0);
        opening.SetCellActions(c.board);
        opening.SetHostStyleSlots(c.hostSlots);
        opening.SetGuestStyleSlots(c.guestSlots);
        // The record is delivered before Init, as in a real match, and it is Init that examines it
        // and gives the match up.
        guest.ReceiveBattleTurn(opening);
        guest.Init(CopyOf(*host.player), true, true, guestHost.player);
        EXPECT_TRUE(guest.isBattleEnd);
        EXPECT_EQ(guestLink.disconnects, 1);
        EXPECT_TRUE(Logged(engine::Log::Level::Error, "PvP battle given up"));
        // Twenty seconds outlast both the automatic move delay and the wait for a peer, so an
        // empty log shows that a refused battle plays no move of its own accord.
        runtime->Advance(20, 0.5);
        EXPECT_TRUE(guest.turnLog.empty());
    }
    // A well-formed record starts the battle.
    BattleTurn opening(0);
    opening.SetCellActions("012000112");
    opening.SetHostStyleSlots("137012401283");
    opening.SetGuestStyleSlots("245313602381");
    guest.ReceiveBattleTurn(opening);
    guestLink.disconnects = 0;
    guest.Init(CopyOf(*host.player), true, true, guestHost.player);
    EXPECT_FALSE(guest.isBattleEnd);
    // The ninth board character, "2", becomes cells[8] with state None.
    EXPECT_EQ(guest.cells[8].state, CellHelper::States::None);
    // Twelve digits split into three slots of four. The host's slots are the opponent's from where
    // the guest sits.
    EXPECT_EQ(guest.opponentStyleSlots, (std::array<std::string, 3>{"1370", "1240", "1283"}));
}

}  // namespace
}  // namespace BattleTests
