// PvP through the real game server on loopback: two devices (each a PvP
// controller with its own Socket.IO connection and battle) are paired, accept
// the offer and fight a whole battle with automatic moves, exchanging turn
// records over the server; and the ways a match is given up.
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "battle_logic/BattleTestSupport.h"
#include "engine/socketio/SocketIoClient.h"
#include "game/Controller/MainController.h"
#include "game/Controller/PvpTrialController.h"
#include "support/GameServerProcess.h"

namespace fs = std::filesystem;
using BattleTests::BattleController;
using BattleTests::GameController;
using BattleTests::Player;
using Tamarind::Controller::MainController;
using Tamarind::Controller::PvpTrialController;

namespace {

// The battle's notices take their time on screen, as on a device, so a
// winner's device leaves a moment after its last move, not at once.
class DeviceHost : public BattleTests::RecordingHost {
public:
    ~DeviceHost() override { engine::Runtime::Current().StopAll(this); }
    void StartNotice(const std::string& id, const std::string& text, int type,
                     std::function<void()> finished) override {
        RecordingHost::StartNotice(id, text, type, nullptr);
        if (finished) engine::Runtime::Current().After(this, 1.5, std::move(finished));
    }
};

// One device: the day screen as PvP sees it, its battle and its connection.
struct Device {
    Device(const std::string& name, std::shared_ptr<engine::Runtime> runtime)
        : socket(std::make_shared<engine::SocketIoClient>(runtime)),
          pvp(std::make_unique<PvpTrialController>(battle, socket, Screen(name))) {
        host.player = BattleTests::Fighter("player");
        host.player->Set("day", "1800");
        host.player->Set("name", name);
        host.player->Set("healthBase", "600");
        battle.fastForward = true;
        pvp->selectedPlayer = host.player;
        saved = host.player->ToString();
    }
    PvpTrialController::DayScreen Screen(const std::string& name) {
        PvpTrialController::DayScreen s;
        s.pvpButton = [this](const std::string& image, bool) { buttons.push_back(image); };
        s.loadingCover = [](bool) {};
        s.offerMatch = [this](const std::string& opponentName, int, std::function<void()> accept,
                              std::function<void()> timeUp) {
            offeredBy = opponentName;
            this->accept = std::move(accept);
            this->timeUp = std::move(timeUp);
        };
        s.withdrawOffer = [this] { accept = nullptr; };
        s.goBattle = [this](std::shared_ptr<Player> opponent, bool isGuest, std::shared_ptr<Player> self) {
            battle.Init(std::move(opponent), true, isGuest, std::move(self));
        };
        s.notice = [this](const std::string& id, std::function<void()> finished) {
            notices.push_back(id);
            if (finished) finished();
        };
        s.inPvpBattle = [this] { return battle.isPVP && !battle.closedDown; };
        s.returnFromBattle = [this] { ++returns; };
        s.profileId = [] { return std::string(); };
        s.profileName = [name] { return name; };
        return s;
    }
    // The battle's own notices and the PvP controller's, in order.
    std::vector<std::string> AllNotices() const {
        std::vector<std::string> all;
        for (const auto& n : host.notices) all.push_back(n.id);
        all.insert(all.end(), notices.begin(), notices.end());
        return all;
    }

    DeviceHost host;
    BattleController battle{&host};
    std::shared_ptr<engine::SocketIoClient> socket;
    std::unique_ptr<PvpTrialController> pvp;
    std::string saved;
    std::vector<std::string> buttons, notices;
    std::string offeredBy;
    std::function<void()> accept, timeUp;
    int returns = 0;
};

class OnlinePvpTest : public BattleTests::BattleTest {
protected:
    void SetUp() override {
        BattleTest::SetUp();
        if (!tamarind_test::GameServerInstalled()) GTEST_SKIP() << "the game server is not installed";
        dir = fs::temp_directory_path() / ("tamarind-pvp-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "content");
        std::ofstream(dir / "content" / "books.json") << "[]";
        server = std::make_unique<tamarind_test::GameServerProcess>(dir / "data", dir / "content");
        ASSERT_FALSE(server->url().empty()) << "the game server did not start";
        GameController::config = std::make_shared<Tamarind::Data::Config>(BattleTests::Json(
            R"({"wsUrl":")" + server->url() +
            R"(", "pvpPendingCountdown":"5", "pvpAutoCellDelay":"1", "connectionTimeout":"5",
                                 "inactiveSocketTimeout":"1"})"));
        MainController::connectionTimeout = 5;
        a = std::make_unique<Device>("阿明", runtime);
        b = std::make_unique<Device>("Bee", runtime);
    }
    void TearDown() override {
        a.reset();
        b.reset();
        server.reset();
        fs::remove_all(dir);
        BattleTest::TearDown();
    }

    // The network answers in real time; game time runs 20 ms a frame.
    bool Pump(const std::function<bool()>& done, double realSeconds = 20) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(realSeconds);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            runtime->RunFrame(0.02);
        }
        return true;
    }
    void Pair() {
        a->pvp->OnGo();
        ASSERT_TRUE(Pump([&] { return a->pvp->pendingPvpBattle(); }));
        b->pvp->OnGo();
        ASSERT_TRUE(Pump([&] { return a->accept && b->accept; })) << "no match offered";
    }
    Device& HostOf() { return a->pvp->isGuest ? *b : *a; }
    Device& GuestOf() { return a->pvp->isGuest ? *a : *b; }

    fs::path dir;
    std::unique_ptr<tamarind_test::GameServerProcess> server;
    std::unique_ptr<Device> a, b;
};

TEST_F(OnlinePvpTest, TwoDevicesPlayAWholeBattleThroughTheServer) {
    Pair();
    EXPECT_EQ(a->offeredBy, "Bee");
    EXPECT_EQ(b->offeredBy, "阿明");
    EXPECT_NE(a->pvp->isGuest, b->pvp->isGuest);
    EXPECT_EQ(a->buttons, (std::vector<std::string>{"button_battle2", "button_battle3"}));

    HostOf().accept();
    GuestOf().accept();
    ASSERT_TRUE(Pump([&] { return a->battle.isBattleEnd && b->battle.isBattleEnd; }, 60))
        << "the battle did not end";
    ASSERT_TRUE(Pump([&] { return !a->pvp->pendingPvpBattle() && !b->pvp->pendingPvpBattle(); }));

    EXPECT_GT(a->battle.turnLog.size(), 2u);
    EXPECT_EQ(a->battle.turnLog, b->battle.turnLog);
    EXPECT_EQ(a->battle.self->health(), b->battle.opponent->health());
    EXPECT_EQ(a->battle.opponent->health(), b->battle.self->health());
    EXPECT_EQ(a->battle.self->mana(), b->battle.opponent->mana());
    // The winner's device: the finish, then the connection given up.
    Device& winner = a->battle.opponent->health() <= 0 ? *a : *b;
    const auto shown = winner.AllNotices();
    ASSERT_GE(shown.size(), 2u);
    EXPECT_EQ(shown[shown.size() - 2], "pvpTrialFinish");
    EXPECT_EQ(shown.back(), "socketDisconnect");
    // Both careers are as they were saved: the battle was fought on copies.
    EXPECT_EQ(a->host.player->ToString(), a->saved);
    EXPECT_EQ(b->host.player->ToString(), b->saved);
    EXPECT_FALSE(a->socket->IsConnected());
}

TEST_F(OnlinePvpTest, APeerThatVanishesMidBattleEndsItForTheOther) {
    Pair();
    HostOf().accept();
    GuestOf().accept();
    ASSERT_TRUE(Pump([&] { return a->battle.turnLog.size() >= 2 && b->battle.turnLog.size() >= 2; }));
    Device& leaver = *b;
    Device& stayer = *a;
    // The process is gone: its connection drops without a word.
    leaver.pvp.reset();
    leaver.socket.reset();
    ASSERT_TRUE(Pump([&] { return stayer.battle.isBattleEnd && !stayer.pvp->pendingPvpBattle(); }));
    EXPECT_EQ(stayer.notices, std::vector<std::string>{"socketDisconnect"});
    EXPECT_EQ(stayer.returns, 1);  // back to the day's location
    EXPECT_EQ(stayer.host.player->ToString(), stayer.saved);
}

TEST_F(OnlinePvpTest, AnOfferLeftToTimeOutGivesTheConnectionUp) {
    Pair();
    a->timeUp();
    EXPECT_FALSE(a->pvp->pendingPvpBattle());
    EXPECT_EQ(a->notices, std::vector<std::string>{"socketDisconnect"});
    EXPECT_FALSE(a->socket->IsConnected());
    // The other side learns of it through its own connection.
    ASSERT_TRUE(Pump([&] { return !b->pvp->pendingPvpBattle(); }));
    EXPECT_EQ(b->notices, std::vector<std::string>{"socketDisconnect"});
}

TEST_F(OnlinePvpTest, AGuestWhoAcceptsFirstWaitsForTheHostsBoard) {
    Pair();
    GuestOf().accept();
    Pump([] { return false; }, 0.3);
    EXPECT_FALSE(GuestOf().battle.isPVP);  // still waiting on the loading cover
    HostOf().accept();
    ASSERT_TRUE(Pump([&] { return GuestOf().battle.isPVP && GuestOf().battle.turnLog.size() >= 1; }));
    EXPECT_EQ(GuestOf().battle.battleTurns.count(0), 1u);
}

TEST_F(OnlinePvpTest, NoServerMeansNoNetworkAndTheButtonBack) {
    server->Stop();
    a->pvp->OnGo();
    ASSERT_TRUE(Pump([&] { return !a->notices.empty(); }));
    EXPECT_EQ(a->notices, std::vector<std::string>{"noNetwork"});
    EXPECT_EQ(a->buttons, (std::vector<std::string>{"button_battle2", "button_battle"}));
    EXPECT_FALSE(a->pvp->pendingPvpBattle());
}

TEST_F(OnlinePvpTest, LosingFocusLongerThanAllowedGivesTheConnectionUp) {
    a->pvp->OnGo();
    ASSERT_TRUE(Pump([&] { return a->pvp->pendingPvpBattle(); }));
    a->pvp->OnFocus(false);  // 1 s, on a timer thread of its own
    ASSERT_TRUE(Pump([&] { return !a->pvp->pendingPvpBattle(); }, 5));
    EXPECT_EQ(a->notices, std::vector<std::string>{"socketDisconnect"});
    // Regaining focus in time keeps it.
    b->pvp->OnGo();
    ASSERT_TRUE(Pump([&] { return b->pvp->pendingPvpBattle(); }));
    b->pvp->OnFocus(false);
    b->pvp->OnFocus(true);
    Pump([] { return false; }, 1.5);
    EXPECT_TRUE(b->pvp->pendingPvpBattle());
}

}  // namespace
