// Bounds, notices, the calendar, money, energy and the career values.
#include "PlayerTestSupport.h"
#include "game/Controller/MainController.h"

using namespace PlayerTests;
using Tamarind::Data::PropertyValue;

namespace {

// One row is one write to a fresh record. The outcome is compared as stored text, not through the
// property's reader, because the two can differ: attackBase keeps a written 5000 but never reads
// above 999.
struct BoundCase {
    const char* json;  // the record before the write
    const char* property;
    int written;
    const char* stored;  // text under the property's key afterwards
};

// Written through the property table, as the rules write them.
const BoundCase kBounds[] = {
    {R"({"mood": "50"})", "mood", 120, "100"},
    {R"({"mood": "50"})", "mood", -5, "0"},
    {R"({"mood": "50", "daysFullMood": "2"})", "mood", 10, "100"},
    {R"({"fitness": "50", "daysFullFitness": "2"})", "fitness", 10, "100"},
    {R"({"workRelation": "50", "daysFullWorkRelation": "1"})", "workRelation", 0, "100"},
    {R"({"workRelation": "50"})", "workRelation", 101, "100"},
    {R"({})", "workExistence", 150, "100"},
    {R"({})", "workPerformance", -1, "0"},
    {R"({})", "workExperience", 10000, "9999"},
    {R"({})", "experience", 1000000, "999999"},
    {R"({})", "experience", 100000, "100000"},
    {R"({"exposure": "480"})", "exposure", 520, "500"},
    {R"({})", "strength", 41, "40"},
    {R"({})", "luck", -3, "0"},
    {R"({})", "cash", -500, "-500"},
    {R"({})", "cash", 2000000000, "999999999"},
    {R"({})", "salary", -1, "0"},
    {R"({})", "rent", 1000000000, "999999999"},
    {R"({})", "penalty", -1, "0"},
    {R"({})", "transportation", -30, "0"},
    {R"({})", "household", -1, "0"},
    {R"({})", "utility", -200, "0"},
    {R"({})", "workPosition", 9, "3"},
    {R"({})", "workPosition", -1, "0"},
    {R"({})", "day", 0, "1"},
    {R"({})", "day", 1900, "1800"},
    {R"({})", "daysHome", 2000, "1800"},
    {R"({})", "daysFullMood", -1, "0"},
    {R"({})", "lastAction", 100, "99"},
    {R"({})", "lastOfficeLeaveFailDay", -5, "-5"},
    {R"({})", "workMeetingExtra", 101, "100"},
    {R"({})", "energyMax", 10000, "9999"},
    {R"({})", "energyRecoverRate", 101, "100"},
    {R"({})", "energyRecoverDurationInSecond", 5, "10"},
    {R"({})", "energyRecoverDurationInSecond", 700, "600"},
    {R"({})", "existenceOfficeAction", -7, "-7"},
    {R"({})", "coreStyle", 4, "3"},
    {R"({})", "coreSpell", 6, "5"},
    {R"({})", "coreFoundation", -1, "0"},
    {R"({})", "coreFighting", 21, "20"},
    {R"({})", "coreSensitivityMax", 25, "20"},
    {R"({})", "coreFist", 0, "1"},
    {R"({})", "coreBreath", 11, "10"},
    {R"({})", "healthBase", 10000, "9999"},
    {R"({})", "attackBase", 5000, "5000"},
    {R"({})", "tackleBase", -2, "0"},
    {R"({})", "healthRecoverExtra", 10000, "9999"},
    {R"({})", "battleExperiencePercentExtra", 101, "100"},
    {R"({})", "equipmentCapacity", -4, "-4"},
};

// expected is the complete list of notices the write may raise, so an empty list demands silence.
// Where a notice is expected, its last value is 1 for a rise and -1 for a fall.
struct NoticeCase {
    const char* json;
    const char* property;
    int written;
    std::vector<ShownNotice> expected;
};

// Amounts compare the value readable before with the one readable after clamping, not with the
// number passed in: exposure 480 written as 520 stops at 500 and announces +20. Mood 40 written as
// 0 counts as better, since daysFullMood 3 makes the writer store 100. One cash row needs a
// difference wider than 32 bits: 999999999 - (-2000000000) = 2999999999.
const NoticeCase kNotices[] = {
    {R"({"mood": "50"})", "mood", 120, {{"mood", 1, "變好了", 1}}},
    {R"({"mood": "50"})", "mood", 20, {{"mood", 1, "變壞了", -1}}},
    {R"({"mood": "100"})", "mood", 120, {}},
    {R"({"mood": "40", "daysFullMood": "3"})", "mood", 0, {{"mood", 1, "變好了", 1}}},
    {R"({"fitness": "50"})", "fitness", 60, {{"fitness", 1, "恢復了", 1}}},
    {R"({"fitness": "50"})", "fitness", 40, {{"fitness", 1, "變差了", -1}}},
    {R"({"workRelation": "5"})", "workRelation", 6, {{"", 1, "變好了", 1}}},
    {R"({"workExistence": "5"})", "workExistence", 6, {{"", 1, "增加了", 1}}},
    {R"({"workExistence": "5"})", "workExistence", 4, {{"", 1, "減少了", -1}}},
    {R"({"workPerformance": "5"})", "workPerformance", 9, {{"", 1, "提升了", 1}}},
    {R"({"workPerformance": "5"})", "workPerformance", 0, {{"", 1, "降低了", -1}}},
    {R"({"workExperience": "100"})", "workExperience", 150, {{"workExperience", 1, "提升了 (+50)", 1}}},
    {R"({"workExperience": "150"})", "workExperience", 100, {{"workExperience", 1, "減少了", -1}}},
    {R"({"exposure": "480"})", "exposure", 520, {{"exposure", 1, "+20", 1}}},
    {R"({"strength": "10"})", "strength", 7, {{"strength", 1, "-3", -1}}},
    {R"({"experience": "10"})", "experience", 15, {{"", 1, "+5", 1}}},
    {R"({"cash": "100"})", "cash", 50, {{"cash", 1, "-50", -1}}},
    {R"({"cash": "-2000000000"})", "cash", 2000000000, {{"cash", 1, "+2999999999", 1}}},
    {R"({"cash": "100"})", "cash", 100, {}},
    {R"({"healthBase": "100"})", "healthBase", 150, {{"", 1, "+50", 1}}},
    // attackBase reads at most 999, and its notice compares what reads.
    {R"({"attackBase": "999"})", "attackBase", 1500, {}},
    {R"({"attackBase": "5000"})", "attackBase", 900, {{"attackBase", 1, "-99", -1}}},
    {R"({"workPosition": "2"})", "workPosition", 3, {{"workPositionUp", 1, "晉升為主任", 1}}},
    {R"({"workPosition": "2"})", "workPosition", 9, {{"workPositionUp", 1, "晉升為主任", 1}}},
    {R"({"workPosition": "3"})", "workPosition", 1, {{"workPositionUp", 1, "降職為見習生", -1}}},
    // No position has level 0: the change is stored but not announced.
    {R"({"workPosition": "1"})", "workPosition", 0, {}},
    // Attributes without a notice.
    {R"({"daysHome": "1"})", "daysHome", 2, {}},
    {R"({"workMeetingExtra": "1"})", "workMeetingExtra", 2, {}},
    {R"({"coreFighting": "1"})", "coreFighting", 2, {}},
};

}  // namespace

// The records here are not attached, so the bounds must hold without a running game. Each row
// builds its own player, which keeps a stored value from leaking into the next row.
TEST_F(PlayerTest, WritersClampToTheirBounds) {
    for (const auto& c : kBounds) {
        Player player = PlayerFrom(c.json);
        // The day counters take their upper bound from maxDay: day 1900 and daysHome 2000 both
        // store 1800. With maxDay left at 0 these rows would store 1 and 0.
        player.maxDay = 1800;
        player.SetItem(c.property, PropertyValue(c.written));
        EXPECT_EQ(player.Get<std::string>(c.property), c.stored) << c.property << " <- " << c.written;
    }
}

// With maxDay 0 the upper bound of day lies below its lower bound 1, and the lower one has to win:
// 50 stores 1. A plain std::clamp is undefined for such a reversed range, so the order in which
// the two limits are applied matters.
TEST_F(PlayerTest, DayCountersBeforeAGameStartsWriteTheirLowerBound) {
    Player player = PlayerFrom("{}");  // maxDay still 0
    struct Case {
        const char* property;
        int written;
        int stored;
    } cases[] = {{"day", 50, 1}, {"day", -3, 1}, {"daysHome", 50, 0}, {"weekHomeEntertainment", 2, 0}};
    for (const auto& c : cases) {
        player.SetItem(c.property, PropertyValue(c.written));
        EXPECT_EQ(player.Get(c.property), c.stored) << c.property;
    }
    // The limit is looked up at the time of the write: once maxDay is raised on the same player,
    // 5000 is stored in full, well past the 1800 used elsewhere.
    player.maxDay = 99999;
    player.SetDay(5000);
    EXPECT_EQ(player.day(), 5000);
}

// Compares whole lists, so a second notice or one with a different sign, key or text fails the row
// just as a missing one does.
TEST_F(PlayerTest, AttachedWritersRaiseTheirNoticesOnTheDayEndQueue) {
    for (const auto& c : kNotices) {
        // The recorder is shared by all rows. It is emptied before the record is attached, so a
        // notice raised by attaching would show up as well.
        hooks->notices.clear();
        Player player = Attached(c.json);
        player.SetItem(c.property, PropertyValue(c.written));
        EXPECT_EQ(hooks->notices, c.expected) << c.json << " " << c.property << " <- " << c.written;
    }
}

// Each row runs twice: the attached record supplies the expected stored text, then a detached one
// makes the same write. Storage must agree while notices and titles stay empty, so bounds may not
// hang on the code that announces a change.
TEST_F(PlayerTest, RecordsNotAttachedChangeSilently) {
    for (const auto& c : kNotices) {
        Player attached = Attached(c.json);
        attached.SetItem(c.property, PropertyValue(c.written));
        // The attached write has just filled these lists; without clearing them here the emptiness
        // checks below would fail on its notices.
        hooks->notices.clear();
        hooks->titles.clear();

        Player player = PlayerFrom(c.json);
        // Needed by the daysHome row: with maxDay 0 the written 2 would be stored as 0 and no
        // longer match the attached record.
        player.maxDay = 1800;
        player.SetItem(c.property, PropertyValue(c.written));
        EXPECT_EQ(player.Get<std::string>(c.property), attached.Get<std::string>(c.property)) << c.property;
        EXPECT_TRUE(hooks->notices.empty()) << c.json;
        EXPECT_TRUE(hooks->titles.empty()) << c.json;
    }
}

TEST_F(PlayerTest, WorkPositionShowsItsNameAsTitleBeforeTheNotice) {
    // Notes how many notices exist at the moment a title appears. The two kinds are recorded in
    // separate lists, which alone could not tell which came first.
    struct OrderedHooks : RecordingHooks {
        void ShowTitle(const std::string& title) override {
            noticesBeforeTitle.push_back(notices.size());
            // Passing the call on keeps titles filled for the assertions that read it through the
            // base class.
            RecordingHooks::ShowTitle(title);
        }
        std::vector<size_t> noticesBeforeTitle;
    };
    auto ordered = std::make_shared<OrderedHooks>();
    Tamarind::Data::PlayerHooks::SetCurrent(ordered);
    // The fixture's pointer has to follow the installed recorder, or the checks on hooks would
    // look at an object that no longer receives calls. ordered stays as the typed handle to
    // noticesBeforeTitle.
    hooks = ordered;

    Player player = Attached(R"({"workPosition": "1"})");
    player.SetWorkPosition(2);
    EXPECT_EQ(hooks->titles, std::vector<std::string>{"文員"});
    // A single entry of 0 means one title, shown while no notice had been raised yet.
    EXPECT_EQ(ordered->noticesBeforeTitle, std::vector<size_t>{0});
    EXPECT_EQ(hooks->notices.size(), 1u);
    // Level 0 is stored although no position has it, so there is no name to show and the title
    // list keeps its single entry.
    player.SetWorkPosition(0);
    EXPECT_EQ(hooks->titles, std::vector<std::string>{"文員"});
    EXPECT_EQ(player.workPosition(), 0);

    GameController::positions.reset();  // no content: nothing to reach
    // Positions are looked up at each write: with the content gone, a level that was accepted a
    // moment ago leaves the stored 0 in place.
    player.SetWorkPosition(2);
    EXPECT_EQ(player.workPosition(), 0);
}

TEST_F(PlayerTest, AWriteThatChangesNothingStillRefreshesLabels) {
    struct Counter : Tamarind::Data::LabelListener {
        void Refresh() override { ++count; }
        int count = 0;
    };
    auto label = std::make_shared<Counter>();
    Player player = Attached(R"({"mood": "100"})");
    player.AddListener("mood", label);
    // 150 is clamped to 100, which is already stored. Nothing is announced, but listeners must
    // still hear of the write.
    player.SetMood(150);
    // The total also covers AddListener, so registering and writing together may cause just one
    // refresh.
    EXPECT_EQ(label->count, 1);
    EXPECT_TRUE(hooks->notices.empty());
}

// Months have 30 days, dayOfYear restarts after 360, and day 1 falls in month 9. The year
// therefore turns on day 121, when month goes from 12 to 1, while dayOfYear runs on to 121. Weeks
// begin where dayOfWeek is 1: day 5 has dayOfWeek 0 and closes week 1, day 6 opens week 2.
TEST(PlayerCalendar, DerivedFromTheDay) {
    struct Case {
        int day, dayOfWeek, dayOfMonth, dayOfYear, week, month, year;
    } cases[] = {
        {1, 3, 1, 1, 1, 9, 1},         {5, 0, 5, 5, 1, 9, 1},
        {6, 1, 6, 6, 2, 9, 1},         {31, 5, 1, 31, 5, 10, 1},
        {120, 3, 30, 120, 18, 12, 1},  {121, 4, 1, 121, 18, 1, 2},
        {1800, 3, 30, 360, 258, 8, 6}, {99999, 6, 9, 279, 14286, 6, 279},
    };
    for (const auto& c : cases) {
        Player player(engine::json::JsonNode::MakeObject());
        // Set writes the key directly, past the bounds of SetDay. This player has no maxDay, so
        // SetDay would store 1 for every row.
        player.Set("day", c.day);
        EXPECT_EQ(player.dayOfWeek(), c.dayOfWeek) << "day " << c.day;
        EXPECT_EQ(player.dayOfMonth(), c.dayOfMonth) << "day " << c.day;
        EXPECT_EQ(player.dayOfYear(), c.dayOfYear) << "day " << c.day;
        EXPECT_EQ(player.week(), c.week) << "day " << c.day;
        EXPECT_EQ(player.month(), c.month) << "day " << c.day;
        EXPECT_EQ(player.year(), c.year) << "day " << c.day;
    }
}

// The records are read as given, without a writer clamping workPosition first, so a level such as
// 7 reaches the lookup and must yield 0 for both values.
TEST_F(PlayerTest, CareerValuesFollowTheWorkPosition) {
    struct Case {
        const char* json;
        int dailySalary;
        int workExperiencePercent;
    } cases[] = {
        {R"({"workPosition": "2", "workExperience": "45"})", 150, 22},
        {R"({"workPosition": "1", "workExperience": "100"})", 100, 100},
        {R"({"workPosition": "3", "workExperience": "45"})", 200, 0},  // a level without an amount
        {R"({"workPosition": "7", "workExperience": "45"})", 0, 0},    // no such level
        {R"({"workPosition": "1", "workExperience": "2000000000"})", 100, 2000000000},
    };
    for (const auto& c : cases) {
        Player player = PlayerFrom(c.json);
        EXPECT_EQ(player.dailySalary(), c.dailySalary) << c.json;
        // The percentage drops fractions and is not capped at 100. For position 1 an experience of
        // 100 gives 100 and 2000000000 gives the same number back; multiplying by 100 before
        // dividing needs more than 32 bits.
        EXPECT_EQ(player.workExperiencePercent(), c.workExperiencePercent) << c.json;
    }
    // The shortfall from full mood: 100 - 30 = 70.
    EXPECT_EQ(PlayerFrom(R"({"mood": "30"})").moodDeducted(), 70);
}

// The preference decides what energy reads; the record's own "energy" is written along but not
// consulted, which is why the stored 7 plays no part below.
TEST_F(PlayerTest, EnergyIsTheDeviceWidePreference) {
    Player player = Attached(R"({"energyMax": "100", "energy": "7"})");
    EXPECT_EQ(player.energy(), 100);  // no preference yet: full

    prefs->SetInt("energy", 40);
    EXPECT_EQ(player.energy(), 40);
    // Clamped to energyMax before it is stored, and written to both places: the preference and the
    // record's key.
    player.SetEnergy(150);
    EXPECT_EQ(prefs->GetInt("energy"), 100);
    EXPECT_EQ(player.Get<std::string>("energy"), "100");
    player.SetEnergy(-5);
    EXPECT_EQ(prefs->GetInt("energy"), 0);
    // The bar is told the change that really took place: 40 to 100 is 60, though 150 was asked
    // for, and 100 to 0 is -100.
    EXPECT_EQ(hooks->energyBar, (std::vector<int>{60, -100}));

    // Every record of the run shares it; a stored copy beyond the maximum reads clamped.
    Player other = PlayerFrom(R"({"energyMax": "100", "energy": "90"})");
    // The record's own 90 is ignored in favour of the 0 that the other player just wrote to the
    // preference.
    EXPECT_EQ(other.energy(), 0);
    prefs->SetInt("energy", 500);
    EXPECT_EQ(other.energy(), 100);

    player.SetEnergyMax(120);
    // A new maximum signals the bar with 1, not with the 20 by which the maximum grew.
    EXPECT_EQ(hooks->energyBar.back(), 1);
    other.SetEnergy(30);
    other.SetEnergyMax(50);
    EXPECT_EQ(hooks->energyBar.size(), 3u);  // the record not attached moves no bar
}

// The values come straight from JSON, past the writers, so what shows here is the limit each
// reader applies by itself. An absent or zero level of a fist or hidden core still reads as 1.
TEST_F(PlayerTest, ReadLimits) {
    struct Case {
        const char* json;
        const char* property;
        int reads;
    } cases[] = {
        {R"({"energyRecoverDurationInSecond": "0"})", "energyRecoverDurationInSecond", 10},
        {R"({"energyRecoverDurationInSecond": "300"})", "energyRecoverDurationInSecond", 300},
        {R"({"coreFist": "0"})", "coreFist", 1},
        {R"({})", "coreHidden", 1},
        {R"({"coreKick": "4"})", "coreKick", 4},
        {R"({"attackBase": "5000"})", "attackBase", 999},
        {R"({"tackleBase": "1000"})", "tackleBase", 999},
        {R"({"tackleBase": "998"})", "tackleBase", 998},
    };
    for (const auto& c : cases) {
        Player player = PlayerFrom(c.json);
        EXPECT_EQ(std::get<int>(player.Item(c.property)), c.reads) << c.json;
    }
}

// Every stored form of a number reads as the full parse reads it; what is no
// 32-bit integer reads 0 with a recorded failure.
TEST_F(PlayerTest, AttributeReadsAcceptTheStoredFormsOfANumber) {
    using Tamarind::Controller::MainController;
    // The whole text must be a number: "12a" gives 0, not 12. The lowest 32-bit value is spelled
    // as -2147483647 - 1 because 2147483648 alone does not fit an int.
    struct Case {
        const char* stored;
        int reads;
        bool fails;
    } cases[] = {
        {"42", 42, false},
        {"-7", -7, false},
        {"007", 7, false},
        {"-0", 0, false},
        {"999999999", 999999999, false},
        {"2147483647", 2147483647, false},
        {"-2147483648", -2147483647 - 1, false},
        {" 12 ", 12, false},
        {"+3", 3, false},
        {"2147483648", 0, true},
        {"-", 0, true},
        {"--5", 0, true},
        {"1e3", 0, true},
        {"12a", 0, true},
    };
    for (const auto& c : cases) {
        Player player = PlayerFrom(std::string(R"({"mood": ")") + c.stored + R"("})");
        // The message is static and outlives a row. Clearing it after the player is built ties
        // whatever is found afterwards to the single read below.
        MainController::exceptionMessage.clear();
        // mood serves as a plain reader: its 0 to 100 range is applied on writing only, so
        // 999999999 and -7 come back unchanged.
        EXPECT_EQ(player.mood(), c.reads) << "'" << c.stored << "'";
        EXPECT_EQ(!MainController::exceptionMessage.empty(), c.fails) << "'" << c.stored << "'";
    }
}

TEST_F(PlayerTest, RecordsWithoutNodeIgnoreEveryWrite) {
    prefs->SetInt("energy", 40);
    Player none;  // an empty or unreadable slot
    // With a controller and a day limit in place, silence cannot be put down to either of them
    // being unset.
    none.gameController = &game;
    none.maxDay = 1800;
    // Walking the property table brings later additions under the same rule without a new row.
    // Properties without a writer are skipped, as there is nothing to call.
    for (const auto& property : Player::PropertyTableOfPlayer().all()) {
        if (property.write) none.SetItem(property.name, PropertyValue(50));
    }
    EXPECT_EQ(prefs->GetInt("energy"), 40);  // the device-wide energy is not reset
    EXPECT_TRUE(hooks->notices.empty());
    EXPECT_TRUE(hooks->titles.empty());
    EXPECT_TRUE(hooks->energyBar.empty());
    EXPECT_TRUE(hooks->healthBar.empty());
    EXPECT_EQ(hooks->manaRefreshes, 0);
}
