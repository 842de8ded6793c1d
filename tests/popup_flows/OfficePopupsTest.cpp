// The task, challenge, chapter and episode popups: the work-experience
// formula, task steps, challenge states and refusals, the challenge draw, and
// the progress counters.
#include <gtest/gtest.h>

#include "game/Helper/PopupChallengeHelper.h"
#include "game/Helper/PopupChapterHelper.h"
#include "game/Helper/PopupEpisodeHelper.h"
#include "game/Helper/PopupTaskHelper.h"
#include "popup_flows/PopupTestSupport.h"

namespace popuptest {
namespace {

using Tamarind::Helper::PopupEpisodeHelper;
using Tamarind::Helper::PopupTaskHelper;

// Drives the office-side popups of a running career and checks what a choice does to the player,
// the notices and the calendar. All tests but the mood table start from Office(), which plays to a
// waiting office day. The popup tests then open a window through the controller, act by a tap or a
// direct OnSelect, and fast-forward until the game waits again. Results are read from the shared
// player, the labels and the notices recorded since Begin cleared them.
class OfficePopupsTest : public PopupTest {
protected:
    // An ASSERT returns only from the helper it stands in, so after a wrong location the failure
    // is recorded but the calling test still runs on.
    void Office() {
        Begin(6, [](Player& p) { p.SetWorkExistence(0); });  // no office incident is drawn
        ASSERT_EQ(controller->location, Locations::Office);
    }
};

TEST_F(OfficePopupsTest, TheMoodTermStepsEveryTwentyPointsAndStopsAtEighty) {
    // The pairs sit on the edges of the steps: 19 still gives -30 while 20 gives -15. The pair for
    // 100 proves the cap, as one more step of 15 would make it 45.
    const std::pair<int, int> cases[] = {{0, -30}, {19, -30}, {20, -15}, {59, 0},
                                         {60, 15}, {79, 15},  {80, 30},  {100, 30}};
    for (const auto& [mood, term] : cases)
        EXPECT_EQ(PopupTaskHelper::MoodTerm(mood), term) << "mood " << mood;
}

TEST_F(OfficePopupsTest, ACompletedTaskPaysByItsTypeTheMoodAndTheMind) {
    Office();
    const auto& meeting = *GameController::tasks->GetById("k03");  // type 3, 50 experience, 2 steps
    // Mood 60 gives the term 15, mind 6 counts as it is, and the meeting extra adds 10. With the
    // dealing extra the sum would be 221 and the gain 110, and rounding would give 66, so 65 rules
    // out both.
    player->SetMood(60);
    player->SetMind(6);
    player->SetWorkMeetingExtra(10);
    player->SetWorkDealingExtra(90);  // another type's extra does not count
    // 50 × (10 + 15 + 6 + 100) / 100 = 65.5, truncated
    EXPECT_EQ(PopupTaskHelper::WorkExperienceGain(meeting, *player), 65);
}

TEST_F(OfficePopupsTest, TaskStepsCountUpAndTheLastOnePaysAndStartsOver) {
    Office();
    const auto& task = *GameController::tasks->GetById("k01");  // 3 steps
    // Works one step from the given level and returns the work experience gained. It checks with
    // EXPECT because gtest's ASSERT macros need a function returning void, and this one returns an
    // int.
    auto work = [&](int level) {
        const int before = player->workExperience(), day = player->day();
        Open([&] { controller->OpenTask(); }, "Popup/Window/Task");
        popups->task().OnSelect(task, level);
        EXPECT_EQ(player->lastAction(), 16);
        WaitFor(Waiting::Action);
        EXPECT_EQ(player->day(), day + 1);
        // Office days only: skip the weekend between.
        while (controller->location != Locations::Office) {
            controller->HomeRest();
            WaitFor(Waiting::Action);
        }
        return player->workExperience() - before;
    };
    // The stored level runs 0, 1, 2 and then back to 0, never resting at 3. Only the step entered
    // at level 2 pays.
    EXPECT_EQ(work(0), 0);
    EXPECT_EQ(player->Get<int>("tasks.k01.level"), 1);
    EXPECT_EQ(work(1), 0);
    EXPECT_EQ(player->Get<int>("tasks.k01.level"), 2);
    EXPECT_GT(work(2), 0);
    EXPECT_EQ(player->Get<int>("tasks.k01.level"), 0);
}

TEST_F(OfficePopupsTest, TheTaskListShowsTodaysTasksWithTheirSteps) {
    Office();
    Open([&] { controller->OpenTask(); }, "Popup/Window/Task");
    Shot("task");
    ASSERT_FALSE(GameController::tasksToday->collection.empty());
    for (const auto& task : GameController::tasksToday->collection) {
        const std::string row = "Popup/Window/Task/Scroll/List/" + task.id();
        EXPECT_EQ(Text(row + "/Name"), task.name());
        EXPECT_EQ(Text(row + "/Progress/Level"), "0/" + std::to_string(task.maxLevel()));
    }
    player->SetEnergy(0);
    popups->task().OnSelect(GameController::tasksToday->collection.front(), 0);
    Settle();
    EXPECT_EQ(ShownIds(), std::vector<std::string>{"insufficientEnergy"});
    EXPECT_TRUE(Visible("Popup/Window/Task"));
}

TEST_F(OfficePopupsTest, ChallengesCountLockedRowsButNeverAsCompletedAndLockedWinsOverFinished) {
    Office();
    player->Set("challenges.cl3.level", 3);  // finished
    // cl2 needs position 5 and is also at its maximum: shown locked.
    player->Set("challenges.cl2.level", 1);
    Open([&] { controller->OpenChallenge(); }, "Popup/Window/Challenge");
    Shot("challenge");
    const std::string row = "Popup/Window/Challenge/Scroll/List/";
    EXPECT_EQ(Text(row + "cl2/Description"), "要做經理");
    EXPECT_FALSE(Visible(row + "cl2/Complete"));
    EXPECT_TRUE(Visible(row + "cl1/Cost/Take"));
    EXPECT_TRUE(Visible(row + "cl3/Complete"));
    // Total counts all three rows, the locked cl2 included. Completed counts cl3 alone, although
    // cl2 stands at its maximum too.
    EXPECT_EQ(Text("Popup/Window/Challenge/Header/Total"), "3");
    EXPECT_EQ(Text("Popup/Window/Challenge/Header/Completed"), "1");
}

TEST_F(OfficePopupsTest, ChallengeRefusalsComeInOrder) {
    Office();
    const auto& cl1 = *GameController::challenges->GetById("cl1");
    Open([&] { controller->OpenChallenge(); }, "Popup/Window/Challenge");
    // All three conditions fail at first and each later call has one obstacle fewer, so each
    // notice names the earliest test still failing. Level 2 is the maximum of cl1.
    player->SetEnergy(0);
    player->SetExperience(0);
    player->Set("challenges.cl1.level", 2);
    popups->challenge().OnSelect(cl1);  // every test fails: energy first
    player->SetEnergy(100);
    popups->challenge().OnSelect(cl1);  // then experience
    player->SetExperience(500);
    popups->challenge().OnSelect(cl1);  // then the level
    // Settle runs the full ten seconds, as its condition never holds, so all three notices have
    // time to show before the exact comparison.
    Settle(10);
    EXPECT_EQ(ShownIds(),
              (std::vector<std::string>{"insufficientEnergy", "insufficientExperience", "maxLevel"}));
    EXPECT_EQ(player->experience(), 500);
}

TEST_F(OfficePopupsTest, AChallengeDrawsFromItsPoolOnceAndAnEmptyPoolGoesStraightToTheOfficeAction) {
    Office();
    player->SetExperience(500);
    const int day = player->day();
    Open([&] { controller->OpenChallenge(); }, "Popup/Window/Challenge");
    Tap("Popup/Window/Challenge/Scroll/List/cl1/Cost/Take");
    EXPECT_EQ(player->experience(), 400);
    EXPECT_EQ(player->lastAction(), 17);
    EXPECT_EQ(player->Get<std::string>("challengeIncidents.ci1.pool"), "p1");
    // The drawn incident has to be answered at each stop, trigger, option and result, before the
    // day can end and the next action is awaited.
    WaitFor(Waiting::Trigger);
    controller->trigger().OnClick();
    WaitFor(Waiting::Option);
    controller->incidentPopup().OnOptionSelected(controller->incidentPopup().options.front(), 0);
    WaitFor(Waiting::Result);
    controller->incidentPopup().OnResultConfirmed();
    WaitFor(Waiting::Action);
    EXPECT_EQ(player->day(), day + 1);
    EXPECT_EQ(player->Get<int>("challenges.cl1.level"), 1);

    // The only incident of the pool happens once: the next take finds none.
    while (controller->location != Locations::Office) {
        controller->HomeRest();
        WaitFor(Waiting::Action);
    }
    const int next = player->day();
    popups->challenge().Init(nullptr);
    Open([&] { controller->OpenChallenge(); }, "Popup/Window/Challenge");
    // At level 1 of 2 the challenge is still accepted and costs another 100. Nothing is clicked
    // this time: a drawn incident would hold the game at its trigger and the wait below would
    // fail.
    popups->challenge().OnSelect(*GameController::challenges->GetById("cl1"));
    EXPECT_EQ(player->experience(), 300);
    WaitFor(Waiting::Action);
    EXPECT_EQ(player->day(), next + 1);
}

TEST_F(OfficePopupsTest, ChaptersAndEpisodesCountWhatIsAchieved) {
    Office();
    Open([&] { controller->OpenChapter(); }, "Popup/Window/Chapter");
    Shot("chapter");
    const std::string row = "Popup/Window/Chapter/Scroll/List/";
    EXPECT_EQ(Text(row + "ch1/Name"), "新人");
    EXPECT_EQ(Text(row + "ch2/Name"), "成名");
    EXPECT_TRUE(Visible(row + "ch2/Sprite"));   // its district's picture
    EXPECT_FALSE(Visible(row + "ch3/Sprite"));  // hk00 has none
    EXPECT_EQ(Text("Popup/Window/Chapter/Header/Completed"), "1");
    EXPECT_EQ(Text("Popup/Window/Chapter/Header/Total"), "3");
    controller->ClosePopup();
    Settle();

    player->SetExposure(60);
    Open([&] { controller->OpenEpisode("d01"); }, "Popup/Window/Episode");
    Shot("episode");
    EXPECT_EQ(Text("Popup/Window/Episode/Header/Completed"), "2");
    EXPECT_EQ(Text("Popup/Window/Episode/Header/Total"), "3");
    // 2 of 3 is 66.67 percent, cut to 66 and not rounded up.
    EXPECT_EQ(Text("Popup/Window/Episode/Header/Percentage"), "(66%)");
    EXPECT_FALSE(Visible("Popup/Window/Episode/Scroll/List/e03/Sprite"));
    EXPECT_EQ(PopupEpisodeHelper::Percentage(0, 0), 0);
}

}  // namespace
}  // namespace popuptest
