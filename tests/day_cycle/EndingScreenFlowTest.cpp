// Endings, the popup slot and its deferred openers, the back key, the status
// icons and the music.
#include "day_cycle/DayTestSupport.h"

#include "engine/json/JsonParser.h"
#include "engine/prefs/PreferenceStore.h"

namespace daytest {
namespace {

using EndingScreenFlowTest = DayTest;

TEST_F(EndingScreenFlowTest, TheFirstEndingThatHoldsEndsTheCareer) {
    StartCareer(40, [](Player& p) {
        p.SetCash(2000000);  // "rich" holds; "broke" would too
        p.SetDaysNoCash(40);
    });
    bool leftToMenu = false;
    // The hook stands in for the menu; it only records that the controller asked to leave.
    controller->enterMainMenu = [&] { leftToMenu = true; };
    WaitFor(Waiting::Action);
    controller->HomeRest();
    // Eight seconds are enough for the ending to be reached and saved, yet still inside the 10 s
    // in which the picture ignores taps. The wait of at most 5 s below then covers the remainder.
    runtime->FastForward(8);
    EXPECT_EQ(controller->reachedEnding, "rich");
    EXPECT_TRUE(player->endless());
    EXPECT_TRUE(Player::FromSlot(1, true).endless()) << "the ending is saved at once, in the endless slot";
    // This first call comes too early and must change nothing. The same call after Waiting::Ending
    // has been reached moves on to the finale.
    controller->ShowFinale();
    EXPECT_EQ(controller->waiting(), Waiting::Nothing) << "the picture takes no tap for 10 s";
    WaitFor(Waiting::Ending, 5);
    EXPECT_EQ(player->day(), 40) << "the day does not advance";
    controller->ShowFinale();
    EXPECT_EQ(controller->waiting(), Waiting::Finale);
    EXPECT_EQ(audio->CurrentMusic(), "");
    auto saved = player;
    // Leaving after the finale marks the saved endless slot as completed and leaves no
    // "server_time" or "energy" key behind, so a later career does not find values from this one.
    controller->ExitToMainMenu();
    EXPECT_TRUE(leftToMenu);
    EXPECT_FALSE(controller->running());
    EXPECT_TRUE(Player::FromSlot(1, true).completed());
    EXPECT_FALSE(engine::PreferenceStore::Current().HasKey("server_time"));
    EXPECT_FALSE(engine::PreferenceStore::Current().HasKey("energy"));
}

TEST_F(EndingScreenFlowTest, AnEndlessGameChecksNoEnding) {
    // The player is built by hand because StartCareer always sets maxDay to 1800 and passes false
    // to Init, while this game needs a higher limit and true.
    auto p = std::make_shared<Player>(Player::FromCharacter(*GameController::characters->GetById("c01"), 1));
    p->maxDay = 99999;
    p->SetDay(1800);
    // The same cash ends the career as "rich" in the test above, so an empty reachedEnding here
    // shows that the check was skipped, not that no ending held.
    p->SetCash(2000000);
    p->SetWorkExistence(0);
    p->SetExistenceOfficeAction(0);
    player = p;
    controller->Init(p, true);
    for (int i = 0; i < 3; ++i) {
        WaitFor(Waiting::Action);
        // Where the player wakes depends on the day, so each turn picks an action that fits the
        // place. Three finished days take the count from 1800 to 1803.
        if (controller->location == Locations::Home)
            controller->HomeRest();
        else
            controller->OfficeSocial();
    }
    WaitFor(Waiting::Action);
    EXPECT_EQ(player->day(), 1803);
    EXPECT_EQ(controller->reachedEnding, "");
}

TEST_F(EndingScreenFlowTest, APopupOpenedWhileAnotherIsOpenWaitsForItsClose) {
    std::vector<std::string> opened;
    // Each opener captures its name by value, since the loop variable is gone by the time the
    // popup opens, and the shared list by reference, so the order of opening can be compared.
    for (const char* name : {"task", "book"})
        controller->RegisterPopup(
            name, nullptr, [&opened, name](const GameController::PopupArgs&) { opened.push_back(name); });
    StartCareer(6);
    WaitFor(Waiting::Action);
    controller->OpenTask();
    runtime->FastForward(1);
    EXPECT_EQ(opened, std::vector<std::string>{"task"});
    controller->OpenBook();
    runtime->FastForward(1);
    EXPECT_EQ(opened, std::vector<std::string>{"task"}) << "the book waits for the task popup";
    // Closing the task popup is what releases the waiting book. The result is read only after the
    // runtime has moved on, as opening is not expected to be immediate.
    controller->ClosePopup();
    runtime->FastForward(2);
    EXPECT_EQ(opened, (std::vector<std::string>{"task", "book"}));
    EXPECT_TRUE(controller->PopupOpen());
    controller->ClosePopup();
    runtime->FastForward(1);
    EXPECT_FALSE(controller->PopupOpen());
    // The guard is set by hand to show that ClosePopup clears it even when there is no popup to
    // close.
    controller->pressedAction = true;
    controller->ClosePopup();
    EXPECT_FALSE(controller->pressedAction) << "closing with nothing open only clears the guard";
    controller->OpenRegisteredPopup("nothing", {}, true);
    EXPECT_FALSE(controller->PopupOpen()) << "an unknown popup is logged, nothing opens";
}

TEST_F(EndingScreenFlowTest, TheBackKeyClosesAsksThenQuits) {
    int quits = 0;
    // The hook counts the requests to quit, so the test process itself goes on running.
    controller->quitApplication = [&] { ++quits; };
    controller->RegisterPopup("task", nullptr, [](const GameController::PopupArgs&) {});
    StartCareer(6);
    WaitFor(Waiting::Action);
    controller->OpenTask();
    runtime->FastForward(1);
    // With a popup open, the back key is spent on closing it: no quit is counted. Only the next
    // press, with nothing open, brings up the "quit" notice.
    controller->OnBack();
    runtime->FastForward(1);
    EXPECT_FALSE(controller->PopupOpen());
    EXPECT_EQ(quits, 0);

    controller->OnBack();
    EXPECT_EQ(ShownIds().back(), "quit");
    controller->OnBack();
    EXPECT_EQ(quits, 1) << "a second press while the quit notice shows";

    // Five seconds let the quit notice disappear. The count must stay at 1 after the next press,
    // because that press starts the question over instead of confirming the old one.
    runtime->FastForward(5);
    controller->OnBack();
    EXPECT_EQ(quits, 1) << "after the notice has gone a press asks again";
}

TEST_F(EndingScreenFlowTest, TheBackKeyLeavesAnIncidentOpen) {
    StartCareer(6, [](Player& p) { p.SetWorkExistence(95); });
    WaitFor(Waiting::Action);
    controller->OfficeHea();
    WaitFor(Waiting::Trigger);
    controller->trigger().OnClick();
    WaitFor(Waiting::Option);
    // An incident waits for a choice, so the back key must not close it as it closes an ordinary
    // popup; the controller is still at Waiting::Option 3 s later.
    controller->OnBack();
    runtime->FastForward(3);
    EXPECT_EQ(controller->waiting(), Waiting::Option);
}

TEST_F(EndingScreenFlowTest, IconLevelsAndDayEndIconNotices) {
    // The values sit on both sides of the level borders. They fit steps of 20 with a top level of
    // 5: 19 gives 19 / 20 + 1 = 1, 20 gives 2, 79 gives 4, 80 gives 5, and 100 would give 6 but
    // stays at 5.
    struct Case {
        int value;
        int level;
    } cases[] = {{0, 1}, {19, 1}, {20, 2}, {79, 4}, {80, 5}, {100, 5}};
    StartCareer(4);
    for (const auto& c : cases) {
        player->SetMood(c.value);
        EXPECT_EQ(controller->GetIconRangeIndex("mood"), c.level) << c.value;
    }
    // Mood 60 is level 4, the starting point for the later jump to level 5. The notices queued by
    // the table above are dropped first, or they could be taken for the one expected at the day's
    // end.
    player->SetMood(60);
    controller->noticeHelper.queueList[1].clear();  // the table's own change notices
    runtime->FastForward(5);                        // the start's icon update has run
    WaitFor(Waiting::Action);
    shown.clear();
    // A change nobody announced: the day-end icon update shows the new level.
    controller->noticeHelper.enabled = false;
    // The notice helper is off only while the mood changes, so the change itself announces
    // nothing. Mood 95 is level 5, which makes "mood5" the id to look for once the day has ended.
    player->SetMood(95);
    controller->noticeHelper.enabled = true;
    controller->HomeRest();
    WaitFor(Waiting::Action);
    EXPECT_TRUE(WasShown("mood5")) << ::testing::PrintToString(ShownIds());
    EXPECT_FALSE(WasShown("fitness3")) << "an icon whose level did not change shows nothing";
}

TEST_F(EndingScreenFlowTest, OfficeToHomeKeepsTheMusicTheFieldRestartsIt) {
    StartCareer(3, [](Player& p) { p.SetWorkExistence(0); });  // a Friday
    WaitFor(Waiting::Action);
    EXPECT_EQ(audio->CurrentMusic(), "normal1");
    // The jump is long enough for the first clip to give way to the second. That matters for the
    // next step: still hearing "normal2" at home shows that the music went on and was not started
    // again from "normal1".
    runtime->FastForward(200);
    EXPECT_EQ(audio->CurrentMusic(), "normal2") << "the two normal clips alternate";
    controller->OfficeSocial();
    WaitFor(Waiting::Action);
    EXPECT_EQ(controller->location, Locations::Home);
    EXPECT_EQ(audio->CurrentMusic(), "normal2") << "home keeps the office's music";
    controller->GoField();
    WaitFor(Waiting::Action);
    EXPECT_EQ(audio->CurrentMusic(), "field");
}

}  // namespace
}  // namespace daytest

namespace daytest {
namespace {

TEST_F(EndingScreenFlowTest, TheOpeningShowsEverySlideAndTheDayStartsBehindTheLast) {
    // This replaces the set-up's answer that no image exists. Two slides are offered, so the
    // opening has an end that the test can reach. It must be set before StartCareer, which begins
    // the opening.
    controller->screen().imageExists = [](const std::string& name) {
        return name == "opening01" || name == "opening02";
    };
    StartCareer(1);
    runtime->FastForward(3);
    EXPECT_EQ(controller->openingIndex, 2);
    // The sum of work and home days stays 0 until the first day begins, so it tells whether the
    // day started too early, behind a slide that is not the last.
    EXPECT_FALSE(controller->running() && player->daysWork() + player->daysHome() > 0) << "no day yet";
    controller->ChangeOpeningSlide();
    runtime->FastForward(3);
    EXPECT_EQ(controller->openingIndex, 3);
    EXPECT_EQ(player->daysWork(), 1) << "the day (a Wednesday) started behind the last slide";
    // There is no third slide, so this change closes the opening and the first day's guide notice
    // can appear.
    controller->ChangeOpeningSlide();
    runtime->FastForward(5);
    EXPECT_TRUE(WasShown("playingGuide01"));
    EXPECT_EQ(player->health(), player->healthMax());
}

TEST_F(EndingScreenFlowTest, WithoutSlidesTheFirstDayStillStarts) {
    // No image exists under the set-up's default, so the opening has nothing to show and must not
    // leave the game waiting for a slide change.
    StartCareer(1);
    WaitFor(Waiting::Action);
    EXPECT_EQ(controller->location, Locations::Office);
    EXPECT_TRUE(WasShown("playingGuide01"));
}

TEST(FastForward, JumpsToEachDueCallInOrder) {
    engine::Runtime runtime;
    std::vector<double> at;
    // Calls are recorded by their time, and the repeating one with a minus sign so the two kinds
    // can be told apart. The order is 0.25, the nested call with no delay still at 0.25, then -1,
    // -2, 2.5 and -3. The last shows that a call due exactly at the end of the jump still runs.
    runtime.After(nullptr, 2.5, [&] { at.push_back(runtime.Now()); });
    runtime.After(nullptr, 0.25, [&] {
        at.push_back(runtime.Now());
        runtime.After(nullptr, 0, [&] { at.push_back(runtime.Now()); });
    });
    runtime.Every(nullptr, 1.0, [&] { at.push_back(-runtime.Now()); });
    // Six calls fall due within the 3 s, so fewer than 10 frames are expected; stepping at 1/60 s
    // would take about 180.
    const uint64_t frames = runtime.Frame();
    runtime.FastForward(3);
    EXPECT_EQ(at, (std::vector<double>{0.25, 0.25, -1, -2, 2.5, -3}));
    EXPECT_LT(runtime.Frame() - frames, 10u) << "one frame per due call, not one per 1/60 s";
    EXPECT_DOUBLE_EQ(runtime.Now(), 3);
    // A once-per-frame call cannot hold the clock still.
    runtime.Every(nullptr, 0, [] {});
    // The condition never holds and the zero-interval call is due on every frame, so only the time
    // limit can end this loop. From 3 s with a limit of 1 s the clock must reach at least 4 s.
    EXPECT_FALSE(runtime.FastForwardUntil([] { return false; }, 1.0));
    EXPECT_GE(runtime.Now(), 4.0);
}

}  // namespace
}  // namespace daytest

namespace daytest {
namespace {

TEST_F(EndingScreenFlowTest, AnIncidentPopupClosedBeforeItsResultStillEndsTheDay) {
    StartCareer(6, [](Player& p) { p.SetWorkExistence(95); });
    WaitFor(Waiting::Action);
    controller->OfficeHea();
    WaitFor(Waiting::Trigger);
    controller->trigger().OnClick();
    WaitFor(Waiting::Option);
    // The popup is closed from outside while an option is still awaited, so no result is ever
    // confirmed. The day must still move from 6 to 7, or the controller would stay stuck in the
    // incident.
    controller->ClosePopup();  // not the incident's own way out
    WaitFor(Waiting::Action);
    EXPECT_EQ(player->day(), 7);
}

}  // namespace
}  // namespace daytest
