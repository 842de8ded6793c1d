// Where a day starts, the home rest, and the weekly and monthly settlements.
#include "day_cycle/DayTestSupport.h"

#include "engine/json/JsonNode.h"

namespace daytest {
namespace {

using HomeSettlementTest = DayTest;

// Day 4 is a Saturday, so the weekday alone decides the place while both counters are 0. A counter
// overrides the weekday and loses one at the start of the day it decides: 2 forced home days read
// 1 once the player can act. In the last row both are set, and the work counter keeps its 3.
TEST_F(HomeSettlementTest, TheDayStartsWhereTheCalendarAndTheCountersSay) {
    struct Case {
        int day;
        int forceHome;
        int forceWork;
        Locations where;
        const char* notice;  // shown at the start, or ""
        int forceHomeAfter;
        int forceWorkAfter;
    } cases[] = {
        {4, 0, 0, Locations::Home, "", 0, 0},             // Saturday
        {5, 0, 0, Locations::Home, "", 0, 0},             // Sunday
        {6, 0, 0, Locations::Office, "", 0, 0},           // Monday
        {6, 2, 0, Locations::Home, "forceHome", 1, 0},    // a forced home day on a working day
        {4, 0, 1, Locations::Office, "forceWork", 0, 0},  // forced work on a Saturday
        {6, 1, 3, Locations::Home, "forceHome", 0, 3},    // home wins; work is not counted down
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        // The framework has already run SetUp once, so each row first closes that fixture and then
        // opens a new one. This keeps the pairs balanced and stops notices and player state
        // leaking from row to row.
        TearDown();
        SetUp();
        StartCareer(c.day, [&c](Player& p) {
            p.SetDaysForceHome(c.forceHome);
            p.SetDaysForceWork(c.forceWork);
        });
        WaitFor(Waiting::Action);
        EXPECT_EQ(controller->location, c.where);
        EXPECT_EQ(player->daysForceHome(), c.forceHomeAfter);
        EXPECT_EQ(player->daysForceWork(), c.forceWorkAfter);
        // An empty notice means neither forced-day notice may appear, so the plain weekday rows
        // also prove silence.
        EXPECT_EQ(std::string(c.notice).empty(), !WasShown("forceHome") && !WasShown("forceWork"));
        if (*c.notice) {
            EXPECT_TRUE(WasShown(c.notice));
        }
    }
}

// The counter goes 2, 1, 0 at the starts of days 6 and 7, both spent at home. Day 8 starts with 0
// left, so the Wednesday falls back to the office.
TEST_F(HomeSettlementTest, TwoForcedHomeDaysThenTheOffice) {
    StartCareer(6, [](Player& p) { p.SetDaysForceHome(2); });
    for (int day = 6; day <= 8; ++day) {
        WaitFor(Waiting::Action);
        EXPECT_EQ(player->day(), day);
        EXPECT_EQ(controller->location, day < 8 ? Locations::Home : Locations::Office) << day;
        if (day < 8) controller->HomeRest();
    }
    EXPECT_EQ(player->daysForceHome(), 0);
}

TEST_F(HomeSettlementTest, RestingRecoversHealthByFitnessBand) {
    struct Case {
        int fitnessAfterRest;
        int percent;
    } cases[] = {{79, 80}, {80, 100}, {15, 20}, {100, 100}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fitnessAfterRest);
        TearDown();
        SetUp();
        StartCareer(4, [&c](Player& p) {
            // Both fitness changes are zeroed so that fitness still has the row's value when
            // health is worked out.
            p.SetFitnessHomeRest(0);
            p.SetFitnessAction(0);
            p.SetFitness(c.fitnessAfterRest);
        });
        WaitFor(Waiting::Action);
        // Health is emptied after the day has started, so the check below measures what HomeRest
        // gives back and nothing earlier.
        player->SetHealth(0);
        const int max = player->healthMax();
        controller->HomeRest();
        // The rest's own share, then the upkeep's fitness-based share.
        const int f = std::min(player->fitness(), 99);
        // Read before the clock is stepped, so both shares must be added inside the HomeRest call.
        // With a maximum of 100, fitness 79 gives 80 + (79 / 20 = 3, times 2) = 86, and fitness 80
        // gives 100 + 8, cut to 100. The integer division must come first, since it makes the
        // bands.
        EXPECT_EQ(player->health(), std::min(max, max * c.percent / 100 + max * ((f / 20) * 2) / 100));
        WaitFor(Waiting::Action);
        EXPECT_EQ(player->day(), 5);
    }
}

// The expense rotates by week: transportation, rent, household, utilities, and day 33 is back at
// transportation with the same 450.
TEST_F(HomeSettlementTest, SundaysChargeTheFourExpensesInTurn) {
    struct Case {
        int day;
        const char* notice;
        int amount;
    } cases[] = {
        {5, "expenseTransportation", 300 + 100 + 50}, {12, "expenseRent", 2000 + 200},
        {19, "expenseHousehold", 400 + 100},          {26, "expenseUtilities", 100 + 0},
        {33, "expenseTransportation", 450},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.day);
        TearDown();
        SetUp();
        StartCareer(c.day, [](Player& p) { p.SetCash(100000); });
        WaitFor(Waiting::Action);
        controller->HomeRest();
        const int performance = player->workPerformance();
        // Taken after HomeRest returns, so the upkeep done in that call is left out and the
        // difference shows the Sunday settlement alone.
        const int cash = player->cash();
        WaitFor(Waiting::Action);
        EXPECT_EQ(player->cash(), cash - c.amount);
        EXPECT_EQ(player->workPerformance(), performance - 2);
        // A fatal check, because the index is used on the list of shown notices right after it.
        ASSERT_GE(IndexOf(c.notice), 0);
        EXPECT_EQ(
            shown[IndexOf(c.notice)].text.find(GameController::ExpenseText(c.amount)) != std::string::npos,
            true);
    }
    EXPECT_EQ(GameController::ExpenseText(450), "450.0");
    EXPECT_EQ(GameController::ExpenseText(1234), "1,234.0");
    EXPECT_EQ(GameController::ExpenseText(1234567), "1,234,567.0");
    EXPECT_EQ(GameController::ExpenseText(0), "0.0");
}

TEST_F(HomeSettlementTest, PayDayThatIsASundayShowsExpenseThenSalaryThenTheQueuedNotices) {
    StartCareer(180, [](Player& p) {  // a Sunday and the 30th
        p.SetCash(10000);
        p.SetSalary(5000);
        p.SetPenalty(200);
        p.SetMood(20);
        p.SetFitnessAction(0);
    });
    WaitFor(Waiting::Action);
    ASSERT_EQ(player->dayOfWeek(), 0);
    ASSERT_EQ(player->dayOfMonth(), 30);
    // Emptied so that the positions compared below come from this day's end alone.
    shown.clear();
    const int salary = player->salary() + player->dailySalary();  // the day's own upkeep is paid too
    // Remainder 2 is the rent week of the rotation, which is why the expense below is built from
    // the rent.
    ASSERT_EQ(player->week() % 4, 2);
    // The surcharge grows with the year: 200 in year 1, as on day 12 of the Sunday test, and 400
    // here, since day 180 lies in year 2.
    const int expense = player->rent() + player->year() * 200;
    const int cash = player->cash();
    controller->HomeRest();
    WaitFor(Waiting::Action);
    // The penalty of 200 is taken from the pay, and afterwards both the saved-up salary and the
    // penalty start again from 0.
    EXPECT_EQ(player->cash(), cash - expense + salary - 200);
    EXPECT_EQ(player->salary(), 0);
    EXPECT_EQ(player->penalty(), 0);
    EXPECT_EQ(player->mood(), 100);
    const int expenseAt = IndexOf("expenseRent");
    const int salaryAt = IndexOf("monthlySalary");
    const int cashAt = IndexOf("cash");
    const int moodAt = IndexOf("mood");
    ASSERT_GE(expenseAt, 0);
    // The expense position is known to be at least 0, so each later position must be a real one
    // too, and a notice that was not shown fails here.
    EXPECT_LT(expenseAt, salaryAt);
    EXPECT_LT(salaryAt, cashAt);
    EXPECT_LT(salaryAt, moodAt);
    EXPECT_EQ(shown[salaryAt].type, 1);
    EXPECT_EQ(player->day(), 181);
}

// Months have 30 days and the count starts on 1 September, so the first year ends after 4 x 30 =
// 120 days and day 121 is 1 January of year 2.
TEST_F(HomeSettlementTest, DayLabelsAndTheCap) {
    struct Case {
        int day;
        const char* label;
    } cases[] = {
        {1, "第 1 年 9 月 1 日 (三)"},
        {120, "第 1 年 12 月 30 日 (三)"},
        {121, "第 2 年 1 月 1 日 (四)"},
    };
    for (const auto& c : cases) {
        Player p = Player::FromCharacter(*GameController::characters->GetById("c01"), 1);
        p.maxDay = 1800;
        p.SetDay(c.day);
        EXPECT_EQ(GameController::GetDayLabel(p), c.label);
    }
    StartCareer(1800, [](Player& p) { p.SetCash(1000000 - 1); });
    // With no ending to pick, the rest on the last day leads back to waiting for an action.
    GameController::endings =
        std::make_shared<Tamarind::Data::EndingCollection>(engine::json::JsonNode::MakeArray());
    WaitFor(Waiting::Action);
    controller->HomeRest();
    WaitFor(Waiting::Action);
    EXPECT_EQ(player->day(), 1800) << "the day stays at the cap";
}

}  // namespace
}  // namespace daytest

namespace daytest {
namespace {

TEST_F(HomeSettlementTest, AnAdIsOfferedOnTheAdDayOnlyAndForcedDaysSkipIt) {
    struct Case {
        int forceHome;
        int offers;
    } cases[] = {{0, 1}, {40, 0}};
    for (const auto& c : cases) {
        TearDown();
        SetUp();
        int offers = 0;
        controller->offerVideoAd = [&] { ++offers; };
        StartCareer(2, [&c](Player& p) {
            // No work existence and no gain from office actions keep incidents away, so the loop
            // below can wait for an action each time.
            p.SetWorkExistence(0);
            p.SetExistenceOfficeAction(0);
            p.SetDaysForceHome(c.forceHome);
            p.SetEnergyAction(0);  // 40 days without waiting for energy
        });
        const int adDay = controller->playAdDay;
        ASSERT_GE(adDay, 25);
        ASSERT_LE(adDay, 34);
        while (player->day() < 40) {
            WaitFor(Waiting::Action);
            if (controller->location == Locations::Home)
                controller->HomeRest();
            else
                controller->OfficeSocial();
            WaitFor(Waiting::Action);
        }
        EXPECT_EQ(offers, c.offers) << "forced home " << c.forceHome;
        if (c.offers) {
            // The next ad day is at least 25 days later. The first is day 25 or after, so the
            // second is day 50 or after and cannot fall inside the 40 days played.
            EXPECT_GT(controller->playAdDay, adDay + 24);
        }
    }
}

}  // namespace
}  // namespace daytest
