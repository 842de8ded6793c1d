// Office days end to end on the stepped clock: the action's notice, the queued
// change notices, the incident's trigger, options and result, the day's end
// and the next day's start; leave; tasks today; the work assessment.
#include "day_cycle/DayTestSupport.h"

#include <unistd.h>

#include <filesystem>

#include "engine/json/JsonNode.h"
#include "engine/json/JsonParser.h"
#include "engine/prefs/PreferenceStore.h"

namespace daytest {
namespace {

using OfficeDayTest = DayTest;

// Follows one day through its waiting states: action, trigger, option, result, and action again on
// the next day. Each state needs its own input, so the steps cannot change places.
TEST_F(OfficeDayTest, AnOfficeDayWithAnIncidentEndsAndTheNextDayStarts) {
    StartCareer(6, [](Player& p) { p.SetWorkExistence(95); });  // a Monday; 95 + 10 makes an incident certain
    WaitFor(Waiting::Action);
    EXPECT_EQ(controller->location, Locations::Office);
    EXPECT_TRUE(engine::PreferenceStore::Current().HasKey(Player::SlotKey(1))) << "the start of a day saves";

    controller->OfficeHea();
    // Checked before the clock moves, so the notice must be started inside OfficeHea itself.
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().id, "officeHea") << "the action's notice shows at once";
    WaitFor(Waiting::Trigger);
    // The change notice queued by the action played before the trigger.
    EXPECT_EQ(ShownIds(), (std::vector<std::string>{"officeHea", "workExistence"}));
    EXPECT_EQ(player->lastAction(), 11);
    const std::string drawn = player->lastIncidentId();
    ASSERT_FALSE(drawn.empty());
    // The draw is counted under the incident's own id, apart from lastIncidentId, which holds the
    // latest one.
    EXPECT_EQ(player->Get<int>("incidents." + drawn + ".count"), 1);
    EXPECT_EQ(player->workExistence(), 70) << "the incident costs existenceOfficeIncident";

    controller->trigger().OnClick();
    WaitFor(Waiting::Option);
    auto& popup = controller->incidentPopup();
    ASSERT_TRUE(popup.incident);
    EXPECT_EQ(popup.incident->id(), drawn);
    const int moodBefore = player->mood();
    // A copy, so that its texts can still be compared after the popup has moved on to the result.
    const auto option = popup.options.front();
    popup.OnOptionSelected(option, 0);
    WaitFor(Waiting::Result);
    EXPECT_EQ(popup.resultTitle, option.description());
    EXPECT_EQ(popup.resultDescription, option.result());
    // The action has already queued notices of its own. Clearing the list makes a later "mood"
    // entry belong to the chosen option.
    shown.clear();
    popup.OnResultConfirmed();
    WaitFor(Waiting::Action);
    EXPECT_EQ(player->day(), 7);
    EXPECT_EQ(controller->location, Locations::Office);
    // Which incident is drawn is left to chance, so the effect is checked just for the one whose
    // numbers are known here. Mood is capped, so 98 + 5 would give 100.
    if (drawn == "i01" && option.id() == "1") {
        EXPECT_EQ(player->mood(), std::min(100, moodBefore + 5));
        EXPECT_GE(IndexOf("mood"), 0) << "the option's change notice plays before the day ends";
    }
    EXPECT_EQ(Player::FromSlot(1).day(), 7) << "the next day's start saved the advanced day";
}

// The four actions share one path and differ in their notice, their code and the value they
// change. Pointers to the methods let one loop run them all.
TEST_F(OfficeDayTest, EachOfficeActionHasItsEffectNoticeAndCode) {
    struct Case {
        void (GameController::*action)();
        const char* notice;
        int lastAction;
        const char* changed;
    } cases[] = {
        {&GameController::OfficeHea, "officeHea", 11, "workExistence"},
        {&GameController::OfficePractice, "officePractice", 12, "experience"},
        {&GameController::OfficeEntertain, "officeEntertain", 13, "mood"},
        {&GameController::OfficeSocial, "officeSocial", 15, "workRelation"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.notice);
        TearDown();
        SetUp();
        StartCareer(6, [](Player& p) { p.SetWorkExistence(0); });  // no incident can happen
        WaitFor(Waiting::Action);
        // Read just before the action, because the count has to rise during the call and not at
        // the day's end.
        const int lazy = player->daysLazy();
        (controller.get()->*c.action)();
        EXPECT_EQ(player->lastAction(), c.lastAction);
        EXPECT_EQ(player->daysLazy(), lazy + 1);
        WaitFor(Waiting::Action);
        EXPECT_EQ(player->day(), 7);
        ASSERT_GE(IndexOf(c.notice), 0);
        // The action's notice shows first, and the change notice stays in its queue until the day
        // closes. A change notice that was not shown has no valid position and fails here too.
        EXPECT_GT(IndexOf(c.changed), IndexOf(c.notice)) << "its change notice waits for the day's end";
    }
}

// Sixty calls spread over 20 frames of 0.05 must count as one action. HomeRest is among them, so a
// different kind of action must not get through either.
TEST_F(OfficeDayTest, AFloodOfTapsStartsOneAction) {
    StartCareer(6, [](Player& p) { p.SetWorkExistence(0); });
    WaitFor(Waiting::Action);
    const int energy = player->energy();
    for (int i = 0; i < 20; ++i) {
        controller->OfficeHea();
        controller->OfficePractice();
        controller->HomeRest();
        runtime->RunFrame(0.05);
    }
    WaitFor(Waiting::Action);
    EXPECT_EQ(player->day(), 7);
    EXPECT_EQ(player->daysLazy(), 1);
    // The energy change is signed and is added, so a cost is a negative number. A second upkeep
    // would take it off twice.
    EXPECT_EQ(player->energy(), energy + player->energyAction()) << "one upkeep only";
}

// Five is less than an office action costs. The action is turned down before anything is counted,
// and the controller goes back to waiting, so the player can still choose something else that day.
TEST_F(OfficeDayTest, NotEnoughEnergyLeavesTheDayOpen) {
    StartCareer(6, [](Player& p) { p.SetEnergy(5); });
    WaitFor(Waiting::Action);
    controller->OfficeHea();
    WaitFor(Waiting::Action);
    EXPECT_EQ(ShownIds().back(), "insufficientEnergy");
    EXPECT_EQ(player->day(), 6);
    EXPECT_EQ(player->daysLazy(), 0);
}

TEST_F(OfficeDayTest, LeaveGrantedMovesHomeRefusedStaysAndAsksNoMore) {
    // Granted: performance 85 and fitness 30 give the 95 % chance of the example.
    StartCareer(6, [](Player& p) {
        p.SetWorkPerformance(85);
        p.SetFitness(30);
        p.SetWorkExistence(0);
    });
    WaitFor(Waiting::Action);
    bool granted = false;
    // Even at 95 % a request can be refused, so up to 20 are made. The loop ends with the first
    // one granted.
    for (int attempt = 0; attempt < 20 && !granted; ++attempt) {
        const int penalty = player->penalty();
        controller->OfficeLeave();
        WaitFor(Waiting::Action);
        granted = controller->location == Locations::Home;
        if (granted) {
            // A granted leave adds one day's pay to the penalty, which is taken off on pay day.
            EXPECT_EQ(player->penalty(), penalty + player->dailySalary());
            EXPECT_EQ(player->lastAction(), 17);
            EXPECT_EQ(player->day(), 6) << "a leave does not end the day";
            EXPECT_LT(IndexOf("officeLeave1"), IndexOf("officeLeave"));
        } else {
            // Without this the next request on the same day would be answered with
            // "officeLeaveNoMore" and no new draw.
            player->SetLastOfficeLeaveFailDay(0);  // try again the same day
        }
    }
    ASSERT_TRUE(granted);
    // The player is now at home with the day still open, so it takes a rest to reach day 7.
    controller->HomeRest();
    WaitFor(Waiting::Action);
    EXPECT_EQ(player->day(), 7);

    // Refused: performance 0 and fitness 100 give a chance of 5 at most.
    TearDown();
    SetUp();
    StartCareer(6, [](Player& p) {
        p.SetWorkPerformance(0);
        p.SetFitness(100);
        p.SetWorkExistence(0);
        // Three office days follow, and without this gain the work existence stays at 0 and no
        // incident interrupts them.
        p.SetExistenceOfficeAction(0);
    });
    WaitFor(Waiting::Action);
    int refusals = 0;
    for (int day = 0; day < 3; ++day) {
        controller->OfficeLeave();
        WaitFor(Waiting::Action);
        // Still being at the office is what tells a refusal from a granted leave.
        if (controller->location == Locations::Office) {
            ++refusals;
            EXPECT_EQ(player->lastOfficeLeaveFailDay(), player->day());
            // Cleared so that the list holds the answer to the second request alone, which must be
            // a single notice.
            shown.clear();
            controller->OfficeLeave();
            WaitFor(Waiting::Action);
            EXPECT_EQ(ShownIds(), std::vector<std::string>{"officeLeaveNoMore"});
        }
        controller->OfficeSocial();
        WaitFor(Waiting::Action);
    }
    // Two of three are enough, since a small chance of a leave remains on each day.
    EXPECT_GE(refusals, 2);
    EXPECT_EQ(player->officeLeaveFailureCount(), refusals) << "each refusal raises the next chance";
}

// The number of tasks is the larger of the started ones and the maximum. One started task with a
// maximum of 2 leaves one to draw, while three started tasks give 3 and nothing is drawn.
TEST_F(OfficeDayTest, TasksTodayKeepStartedTasksAndDrawTheRest) {
    struct Case {
        std::vector<std::string> started;
        int max;
        size_t expected;
    } cases[] = {
        {{}, 2, 2},
        {{"k01"}, 2, 2},
        {{"k01", "k02"}, 2, 2},
        {{"k01", "k02", "k04"}, 2, 3},  // started tasks all stay
        {{}, 0, 0},
    };
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        StartCareer(6, [&c](Player& p) {
            p.SetMaxOfficeTasks(c.max);
            // A level of 1 is what marks a task as started.
            for (const auto& id : c.started) p.Set("tasks." + id + ".level", 1);
        });
        const auto ids = GameController::TaskIdsToday();
        EXPECT_EQ(ids.size(), c.expected);
        // Started tasks come first and in order, and the drawn ones follow them.
        for (size_t i = 0; i < c.started.size() && i < ids.size(); ++i) {
            EXPECT_EQ(ids[i], c.started[i]);
        }
        for (const auto& id : ids) {
            EXPECT_NE(id, "k03") << "k03 needs position 2";
        }
        // A rate-0 task is never drawn.
        if (c.started.empty()) {
            // Limited to rows without started tasks, because k04 may rightly be listed once it has
            // been started.
            for (const auto& id : ids) EXPECT_NE(id, "k04");
        }
    }
}

// The outcome is drawn when the day's action is done, stored in the preferences, and then played
// as an incident with a trigger, an option and a result. Promotion or failure is applied on the
// way to the next day.
TEST_F(OfficeDayTest, TheAssessmentPromotesOrFailsThroughItsIncident) {
    struct Case {
        int performance;
        int position;
        const char* outcome;
    } cases[] = {
        {100, 1, "workAssessmentSuccess"},  // 65 + 30 (two failures) = 95 %
        {100, 3, "workAssessmentFailure"},  // the highest position always fails
        {0, 1, "workAssessmentFailure"},    // 5 %
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.outcome);
        bool seen = false;
        // The outcome depends on the draw, so seeds 1 to 7 are tried until one gives the row's
        // outcome. A row for which none does fails at the check after the loop.
        for (uint64_t s = 1; s < 8 && !seen; ++s) {
            TearDown();
            // Set between TearDown and SetUp so that the new fixture starts from this seed.
            seed = s;
            SetUp();
            StartCareer(6, [&c](Player& p) {
                p.SetWorkExistence(0);
                p.SetWorkPosition(c.position);
                // Enough experience for an assessment to come up on the very first day.
                p.SetWorkExperience(10000);
                p.SetWorkPerformance(c.performance);
                p.SetWorkAssessmentFailureCount(2);
            });
            WaitFor(Waiting::Action);
            controller->OfficeSocial();
            WaitFor(Waiting::Trigger);
            // The outcome can be read while the trigger is still waiting, so a run with the other
            // outcome is dropped before anything is clicked.
            const std::string stored =
                engine::PreferenceStore::Current().GetString("selectedAssessmentIncident", "");
            if (stored != c.outcome) continue;
            seen = true;
            // Read before the incident is played, as the position to compare with afterwards.
            const int position = player->workPosition();
            controller->trigger().OnClick();
            WaitFor(Waiting::Option);
            controller->incidentPopup().OnOptionSelected(controller->incidentPopup().options.front(), 0);
            WaitFor(Waiting::Result);
            controller->incidentPopup().OnResultConfirmed();
            WaitFor(Waiting::Action);
            EXPECT_EQ(player->day(), 7);
            EXPECT_FALSE(engine::PreferenceStore::Current().HasKey("selectedAssessmentIncident"))
                << "the outcome is forgotten at the day advance";
            if (std::string(c.outcome) == "workAssessmentSuccess") {
                EXPECT_EQ(player->workPosition(), position + 1);
                EXPECT_EQ(player->workAssessmentFailureCount(), 0);
                EXPECT_GE(IndexOf("workPositionUp"), 0);
            } else {
                EXPECT_EQ(player->workPosition(), position);
                // A failure is counted from a performance of 80 up. The row with 100 goes from 2
                // to 3, and the row with 0 stays at 2.
                EXPECT_EQ(player->workAssessmentFailureCount(), c.performance >= 80 ? 3 : 2);
            }
        }
        EXPECT_TRUE(seen);
    }
}

// The experience makes an assessment due, but there is no incident to play it with. The day must
// then end without stopping at a trigger that could not be answered.
TEST_F(OfficeDayTest, AMissingAssessmentIncidentContinuesTheDay) {
    GameController::assessmentIncidents =
        std::make_shared<Tamarind::Data::IncidentCollection>(engine::json::JsonNode::MakeArray());
    StartCareer(6, [](Player& p) {
        p.SetWorkExistence(0);
        p.SetWorkExperience(10000);
    });
    WaitFor(Waiting::Action);
    controller->OfficeSocial();
    WaitFor(Waiting::Action);
    EXPECT_EQ(player->day(), 7);
}

}  // namespace
}  // namespace daytest

namespace daytest {
namespace {

TEST_F(OfficeDayTest, TheStartOfEachDayIsCommittedToTheStoreFile) {
    // The process id in the name keeps test runs that go on at the same time from sharing a file.
    const auto file =
        std::filesystem::temp_directory_path() / ("tamarind-day-" + std::to_string(getpid()) + ".db");
    std::filesystem::remove(file);
    auto store = std::make_shared<engine::PreferenceStore>(file);
    // Must come before StartCareer, so that the first save already goes to this file.
    engine::PreferenceStore::SetCurrent(store);
    StartCareer(6, [](Player& p) { p.SetWorkExistence(0); });
    WaitFor(Waiting::Action);
    controller->OfficeSocial();
    WaitFor(Waiting::Action);
    // Another reader of the file, while this process still holds it: what a restart would find.
    engine::PreferenceStore reopened(file);
    Player saved(engine::json::Parse(reopened.GetString(Player::SlotKey(1), "")));
    EXPECT_EQ(saved.day(), 7);
    EXPECT_EQ(saved.daysWork(), player->daysWork());
    // The current store and the local pointer are both let go before the file is removed.
    engine::PreferenceStore::SetCurrent(nullptr);
    store.reset();
    std::filesystem::remove(file);
}

}  // namespace
}  // namespace daytest

namespace daytest {
namespace {

// The day is carried on by the callbacks of notices. With an empty collection they have to run at
// once, or the first wait would never end.
TEST_F(OfficeDayTest, WithoutAnyNoticeTheDaysStillGoOn) {
    GameController::notices =
        std::make_shared<Tamarind::Data::NoticeCollection>(engine::json::JsonNode::MakeArray());
    // The three passes are a rest on day 4, a rest on day 5 and an office day on day 6. Existence
    // 95 makes the incident on day 6 certain, so the popup's path is also run without notices.
    StartCareer(4, [](Player& p) { p.SetWorkExistence(95); });  // a Saturday: home, Sunday, then office
    for (int i = 0; i < 3; ++i) {
        WaitFor(Waiting::Action);
        if (controller->location == Locations::Home) {
            controller->HomeRest();
        } else {
            controller->OfficeHea();
            WaitFor(Waiting::Trigger);
            controller->trigger().OnClick();
            WaitFor(Waiting::Option);
            controller->incidentPopup().OnOptionSelected(controller->incidentPopup().options.front(), 0);
            WaitFor(Waiting::Result);
            controller->incidentPopup().OnResultConfirmed();
        }
    }
    WaitFor(Waiting::Action);
    EXPECT_EQ(player->day(), 7);
    EXPECT_TRUE(shown.empty());
}

}  // namespace
}  // namespace daytest
