// The ad flows against the real game server on loopback (its "timestamp" is
// the reachability check): no server, ads that fail to load or never load,
// closed before the reward, the reward then the close, callbacks that must
// not leak into the next ad, events from another thread, the full-screen
// video, the week rule of home entertainment and the desktop ad panel.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>

#include "engine/log/Log.h"
#include "game/Controller/MainController.h"
#include "game/Helper/DesktopAdProvider.h"
#include "game/Helper/PopupEntertainmentHelper.h"
#include "popup_flows/PopupTestSupport.h"
#include "support/GameServerProcess.h"

namespace popuptest {
namespace {

namespace fs = std::filesystem;
using Tamarind::Controller::MainController;
using Tamarind::Helper::ADManager;
using Script = Tamarind::Helper::ScriptedAdProvider::Script;

// Runs the ad flows of ADManager with a scripted ad provider in place of an ad network and one
// server process shared by the suite. SetUp points the game at that server and takes the manager
// from the popups. A test then scripts the next ad, plants callbacks, starts the ad through a
// popup or the controller, and steps frames with Run until the manager is idle. Results are read
// from the counters, the player's mood and week, and the messages shown. The host address is
// static and some tests change it, so each test depends on SetUp setting it again.
class AdManagerTest : public PopupTest {
protected:
    static void SetUpTestSuite() {
        // Returning here leaves server null, which SetUp takes as the sign to skip the test.
        if (!tamarind_test::GameServerInstalled()) return;
        // The process id keeps parallel runs apart; a leftover directory of the same id is removed
        // so that the server starts without old data.
        dir = fs::temp_directory_path() / ("tamarind-ads-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "content");
        server = new tamarind_test::GameServerProcess(dir / "data", dir / "content");
    }
    static void TearDownTestSuite() {
        delete server;
        server = nullptr;
        fs::remove_all(dir);
    }
    void SetUp() override {
        // GTEST_SKIP returns at once, so after it the base SetUp does not run and manager stays
        // null.
        if (!server || server->url().empty())
            GTEST_SKIP() << "the game server is not installed (cd server && npm ci)";
        PopupTest::SetUp();
        GameController::hostOverride = server->url();
        MainController::connectionTimeout = 5;
        // Mood 50 is the baseline of the checks: a paid entertainment brings it to 60, an unpaid
        // one leaves it at 50.
        Begin(4, [](Player& p) { p.SetMood(50); });
        manager = &popups->ads();
    }
    // Frames of 1/60 s while real answers come in, until `done` or 30 s of game time.
    bool Run(const std::function<bool()>& done, double limit = 30) {
        // The limit counts game time: at 1/60 s a frame, 30 s is about 1800 frames. If the
        // condition already holds on entry no frame runs, so an ad must be started before waiting
        // for Idle.
        const double end = runtime->Now() + limit;
        while (!done() && runtime->Now() < end) {
            // The server answers in real time while the clock is stepped; without this wait the
            // frames could use up the limit before an answer arrives.
            http->WaitForActivity(2);
            runtime->RunFrame(1.0 / 60);
        }
        // Asked once more, so a condition met by the very last frame still counts; false means the
        // limit ran out.
        return done();
    }
    void RunFor(double seconds) {
        // The condition never holds, so this runs to the limit, and the false that Run returns
        // carries no meaning here.
        Run([] { return false; }, seconds);
    }
    // Starts a rewarded ad for the incident route with counting callbacks.
    void IncidentAd() {
        controller->requestRewardedAd([this] { ++defaults; });
    }
    bool Idle() const { return !manager->busy(); }

    static inline fs::path dir;
    static inline tamarind_test::GameServerProcess* server = nullptr;
    ADManager* manager = nullptr;
    // GoogleTest builds a new fixture for each test, so the counters start at zero; loops inside a
    // test must reset them by hand.
    int defaults = 0;
    int finished = 0;
};

TEST_F(AdManagerTest, WithoutTheServerNoAdIsShownAndNoRewardGiven) {
    GameController::hostOverride = "http://127.0.0.1:1/";
    Open([&] { controller->OpenHomeHea(); }, "Popup/Window/Entertainment");
    popups->entertainment().OnUse(*GameController::entertainments->GetById("ent1"));
    ASSERT_TRUE(Run([&] { return Idle(); }));
    // Gives late messages time to appear, and a reward that came after the manager went idle would
    // be caught too.
    RunFor(1);
    EXPECT_FALSE(MainController::isConnected);
    EXPECT_EQ(ads->rewardedAdsShown, 0);
    EXPECT_EQ(player->mood(), 50);
    // A failed ad must not use up the week's one entertainment.
    EXPECT_NE(player->weekHomeEntertainment(), player->week());
    EXPECT_TRUE(WasShown("noNetwork"));
    EXPECT_FALSE(Visible("Popup/Window/Entertainment/Mask"));
}

TEST_F(AdManagerTest, ARewardThenTheCloseRunsTheRewardExactlyOnceAndSaves) {
    Open([&] { controller->OpenHomeHea(); }, "Popup/Window/Entertainment");
    RunFor(0.5);  // the ad loads
    EXPECT_FALSE(Visible("Popup/Window/Entertainment/Mask"));
    Shot("entertainment");
    manager->defaultCallback = [this] { ++defaults; };
    popups->entertainment().OnUse(*GameController::entertainments->GetById("ent1"));
    // No frame runs between the use and this check, so the mask has to go up inside OnUse itself.
    EXPECT_TRUE(Visible("Popup/Window/Entertainment/Mask"));
    ASSERT_TRUE(Run([&] { return Idle(); }));
    RunFor(1);
    EXPECT_TRUE(MainController::isConnected);
    EXPECT_EQ(ads->rewardedAdsShown, 1);
    EXPECT_EQ(player->mood(), 60);
    EXPECT_EQ(defaults, 1);
    EXPECT_EQ(player->weekHomeEntertainment(), player->week());
    EXPECT_TRUE(WasShown("ent1"));
    // Loaded afresh from the slot, so it checks what was saved and not the player in memory.
    EXPECT_EQ(Player::FromSlot(player->saveIndex()).weekHomeEntertainment(), player->week());
    EXPECT_FALSE(audio->paused());

    // The same week again: refused before any ad is asked for.
    shown.clear();
    popups->entertainment().OnUse(*GameController::entertainments->GetById("ent1"));
    RunFor(1);
    EXPECT_EQ(ShownIds(), std::vector<std::string>{"homeEntertainmentSameWeek"});
    EXPECT_EQ(ads->rewardedAdsShown, 1);
}

TEST_F(AdManagerTest, EveryFailureEndsWithTheDefaultStepNoRewardAndANewAd) {
    // Each script changes one field and leaves the others at their defaults. A load of 1000 s far
    // outlasts Run's 30 s, so the manager has to give up by itself for the test to pass.
    const std::pair<const char*, Script> cases[] = {
        {"fails to load", Script{.loads = false}},
        {"never loads", Script{.loadSeconds = 1000}},
        {"fails to show", Script{.failsToShow = true}},
    };
    for (const auto& [what, script] : cases) {
        SCOPED_TRACE(what);
        ads->scripts = {script};
        defaults = 0;
        shown.clear();
        popups->entertainment().Init(nullptr);
        // Read after Init, so an ad prepared there is not counted and the one extra below is the
        // replacement for the failed ad.
        const int made = ads->rewardedAdsMade;
        manager->defaultCallback = [this] { ++defaults; };
        manager->finishedCallback = [this] { ++finished; };
        popups->entertainment().OnUse(*GameController::entertainments->GetById("ent1"));
        ASSERT_TRUE(Run([&] { return Idle(); }));
        EXPECT_EQ(defaults, 1);
        // Not reset between the cases, because it must stay zero through all of them.
        EXPECT_EQ(finished, 0);
        EXPECT_EQ(ads->rewardedAdsMade, made + 1);  // prepared again
        EXPECT_TRUE(WasShown("noNetwork"));
        EXPECT_FALSE(manager->defaultCallback || manager->finishedCallback);
        EXPECT_FALSE(audio->paused());
    }
}

TEST_F(AdManagerTest, AnAdThatFailsToLoadBeforeAnyUseLiftsThePopupsMask) {
    // Set before opening, because the popup has its ad prepared at that point. A script serves one
    // ad; later ones use the defaults.
    ads->scripts = {Script{.loads = false}};
    Open([&] { controller->OpenHomeHea(); }, "Popup/Window/Entertainment");
    RunFor(0.5);
    EXPECT_FALSE(Visible("Popup/Window/Entertainment/Mask"));
    // Used anyway, it ends as a failure and prepares a new ad.
    const int made = ads->rewardedAdsMade;
    popups->entertainment().OnUse(*GameController::entertainments->GetById("ent1"));
    ASSERT_TRUE(Run([&] { return Idle(); }));
    EXPECT_EQ(player->mood(), 50);
    EXPECT_EQ(ads->rewardedAdsMade, made + 1);
}

TEST_F(AdManagerTest, ClosedBeforeTheRewardGivesNothingAndLeavesThePopupReadyAgain) {
    ads->scripts = {Script{.rewards = false}};
    Open([&] { controller->OpenHomeHea(); }, "Popup/Window/Entertainment");
    const int made = ads->rewardedAdsMade;
    popups->entertainment().OnUse(*GameController::entertainments->GetById("ent1"));
    ASSERT_TRUE(Run([&] { return Idle(); }));
    EXPECT_EQ(player->mood(), 50);
    EXPECT_EQ(ads->rewardedAdsMade, made + 1);
    EXPECT_FALSE(manager->finishedCallback);
    // The next try, with a reward, pays.
    RunFor(0.5);
    // Still the same week: had the ad closed early marked the week as used, this call would be
    // refused with homeEntertainmentSameWeek.
    popups->entertainment().OnUse(*GameController::entertainments->GetById("ent1"));
    ASSERT_TRUE(Run([&] { return Idle(); }));
    EXPECT_EQ(player->mood(), 60);
}

TEST_F(AdManagerTest, AnIncidentAdGoesOnWithOrWithoutTheRewardAndCallbacksNeverLeak) {
    for (const bool rewards : {false, true}) {
        SCOPED_TRACE(rewards ? "rewarded" : "closed early");
        ads->scripts = {Script{.rewards = rewards}};
        defaults = 0;
        // Planted as if left over from an earlier ad; the new request has to drop them without
        // running them, whichever way its own ad ends.
        manager->skippedCallback = [this] { ADD_FAILURE() << "a callback of another ad ran"; };
        manager->failedCallback = manager->skippedCallback;
        IncidentAd();
        ASSERT_TRUE(Run([&] { return Idle(); }));
        EXPECT_EQ(defaults, 1);
        EXPECT_FALSE(manager->defaultCallback || manager->finishedCallback || manager->skippedCallback ||
                     manager->failedCallback);
    }
}

TEST_F(AdManagerTest, EventsFromAnotherThreadReachTheGameThread) {
    ads->scripts = {Script{.fromThread = true}};
    // The callback increments a plain int without a lock, so it must run on the game thread and
    // not on the one that raised the event.
    IncidentAd();
    ASSERT_TRUE(Run([&] { return Idle(); }));
    EXPECT_EQ(defaults, 1);
    EXPECT_TRUE(manager->isReward);
    EXPECT_TRUE(manager->isClose);
}

TEST_F(AdManagerTest, TheVideoAdReportsItsResultOrRunsOnlyTheDefaultStep) {
    struct Case {
        const char* what;
        bool server, ready;
        // 2 leads to finishedCallback, 1 to skippedCallback and 0 to failedCallback. The two rows
        // where no video may play carry 2, so one played by mistake would show up as a finish.
        int result;
        int finished, skipped, failed;
        bool noNetwork;
    };
    for (const Case& c :
         {Case{"finished", true, true, 2, 1, 0, 0, false}, Case{"skipped", true, true, 1, 0, 1, 0, false},
          Case{"failed", true, true, 0, 0, 0, 1, false}, Case{"not ready", true, false, 2, 0, 0, 0, false},
          Case{"no server", false, true, 2, 0, 0, 0, true}}) {
        SCOPED_TRACE(c.what);
        GameController::hostOverride = c.server ? server->url() : "http://127.0.0.1:1/";
        ads->videoReady = c.ready;
        ads->videoResult = c.result;
        int counts[4] = {0, 0, 0, 0};
        manager->finishedCallback = [&] { ++counts[0]; };
        manager->skippedCallback = [&] { ++counts[1]; };
        manager->failedCallback = [&] { ++counts[2]; };
        manager->defaultCallback = [&] { ++counts[3]; };
        shown.clear();
        controller->offerVideoAd();
        // A fixed time instead of a wait for Idle, so that a callback run twice is counted as
        // well.
        RunFor(3);
        EXPECT_EQ(counts[0], c.finished);
        EXPECT_EQ(counts[1], c.skipped);
        EXPECT_EQ(counts[2], c.failed);
        EXPECT_EQ(counts[3], 1);
        EXPECT_EQ(WasShown("noNetwork"), c.noNetwork);
        // The lambdas refer to counts, which ends with this pass; left in place they could write
        // to a dead array.
        manager->defaultCallback = manager->finishedCallback = manager->skippedCallback =
            manager->failedCallback = nullptr;
    }
}

TEST_F(AdManagerTest, TheDesktopPanelCountsDownThenRewardsAndSkippingEarlyDoesNot) {
    manager->SetProvider(std::make_shared<Tamarind::Helper::DesktopAdProvider>(game->Find("AdPanel")));
    for (const bool skip : {true, false}) {
        SCOPED_TRACE(skip ? "skipped" : "watched");
        defaults = 0;
        IncidentAd();
        ASSERT_TRUE(Run([&] { return Visible("AdPanel"); }));
        EXPECT_TRUE(audio->paused());
        if (skip) {
            // Tapped as soon as the panel is up, before the countdown has ended, so no reward is
            // due.
            Tap("AdPanel/Window/Skip");
        } else {
            EXPECT_FALSE(Visible("AdPanel/Window/Close"));
            // The countdown has to end within 10 s of game time for Close to appear.
            ASSERT_TRUE(Run([&] { return Visible("AdPanel/Window/Close"); }, 10));
            Shot("ad");
            Tap("AdPanel/Window/Close");
        }
        ASSERT_TRUE(Run([&] { return Idle(); }));
        EXPECT_EQ(manager->isReward.load(), !skip);
        EXPECT_EQ(defaults, 1);
        EXPECT_FALSE(Visible("AdPanel"));
        EXPECT_FALSE(audio->paused());
    }
}

}  // namespace
}  // namespace popuptest
