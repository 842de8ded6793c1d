/*
 * Checks the save-slot screen behind the menu's Continue button, along with the static helpers
 * that format its percentages and dates. The fixture tests write raw records into the preference
 * store first, then call OpenSlots and work through widget paths, so the store has to be filled
 * before the screen opens. What a tap did is read from widget visibility and text, from the stored
 * strings, and from the fixture's `started` list, which grows when a career begins.
 */
#include "engine/text/Format.h"
#include "game/Controller/EndlessModeController.h"
#include "game/Controller/SaveListScreen.h"
#include "game/Controller/StartGameController.h"
#include "game/Data/SaveHistory.h"
#include "menu_screens/MenuFixture.h"

using Tamarind::Controller::SaveListScreen;
using Tamarind::Controller::StartGameController;
using Tamarind::Data::Player;
using Tamarind::Data::SaveHistory;

namespace {
// Entries are direct children of this widget, so children().size() counts the listed saves plus
// the new-game entry.
constexpr const char* kList = "StartGame/ListFrame/Scroll/List";
}

class SaveSlotTest : public MenuFixture {
protected:
    void OpenSlots() {
        StartMenu();
        Find("Sponsor")->Hide();
        // isLoggedIn is static and can still be set from an earlier round or test, so the login
        // button is tapped only when needed.
        if (!Tamarind::Controller::MainController::isLoggedIn) Tap("Menu/Login/Local");
        Tap("Menu/Routes/Continue");
        // A failed ASSERT in a helper leaves only the helper; the calling test still runs on.
        ASSERT_TRUE(Visible("StartGame"));
    }
    // Entries are named by their slot ("slot0"), the new-game entry "new".
    std::string Entry(const std::string& name, const char* label) const {
        // Entry("slot0", "Cash") gives "StartGame/ListFrame/Scroll/List/slot0/Cash".
        return std::string(kList) + "/" + name + "/" + label;
    }
};

// 5 of 8 is 62.5 and drops to 62, while 27 of 200 is 13.5 and rises to 14; the pair rules out both
// plain rounding up and cutting off. A zero total gives 0% even with a count of 3.
TEST(SaveListScreen, PercentagesRoundHalvesToEvenAndShowZeroForAnEmptyTotal) {
    const struct {
        int count, total;
        const char* shown;
    } cases[] = {{5, 8, "62%"}, {1, 8, "12%"}, {27, 200, "14%"}, {1, 3, "33%"},
                 {2, 3, "67%"}, {0, 0, "0%"},  {3, 0, "0%"},     {8, 8, "100%"}};
    for (const auto& c : cases)
        EXPECT_EQ(SaveListScreen::Percent(c.count, c.total), c.shown) << c.count << "/" << c.total;
}

TEST(SaveListScreen, LastOnlineAndGameDate) {
    EXPECT_EQ(SaveListScreen::LastOnline(0), "-");
    EXPECT_EQ(SaveListScreen::LastOnline(-5), "-");
    // The expected text goes through the same local-time conversion, so the result does not depend
    // on the machine's time zone.
    EXPECT_EQ(SaveListScreen::LastOnline(1551992700), engine::text::LocalTime(1551992700, "%Y/%m/%d %H:%M"));
    Player first(engine::json::Parse(R"({"day":"1"})"));
    EXPECT_EQ(SaveListScreen::GameDate(first), "第1年9月1日(三)");
    // The date fits months of thirty days: four of them from 1 September use 120 days, so day 121
    // is 1 January of year 2 and day 125 is the 5th. The weekday moves on by 124 days, or 5 past
    // whole weeks, from Wednesday to Monday.
    Player later(engine::json::Parse(R"({"day":"125"})"));
    EXPECT_EQ(SaveListScreen::GameDate(later), "第2年1月5日(一)");
}

TEST_F(SaveSlotTest, WithNoSavesOnlyTheNewGameEntryIsListed) {
    OpenSlots();
    ASSERT_EQ(Find(kList)->children().size(), 1u);
    EXPECT_TRUE(Visible(Entry("new", "NewGame")));
    EXPECT_FALSE(Visible(Entry("new", "Name")));
    EXPECT_FALSE(Visible(Entry("new", "CashIcon")));
    // The new-game entry needs no Go button: opening it leads straight to the character choice.
    Tap(Entry("new", "Open"));
    EXPECT_TRUE(Visible("SelectCharacter"));
    EXPECT_FALSE(Visible("StartGame"));
}

TEST_F(SaveSlotTest, ListsSlotsInOrderByTheirEndlessSaveWithTheNewGameEntryLast) {
    StoreSave(0, R"({"name":"阿強","day":"12","cash":"12000","experience":"35","serverTime":"0"})");
    StoreSave(2, R"({"name":"阿珍","day":"1800","cash":"5","serverTime":"1551992700"})");
    // The endless record lies beside the normal one of the same slot. Its cash of 7, not 5, must
    // be what the list shows.
    StoreSave(2, R"({"name":"阿珍","day":"1900","cash":"7"})", true);
    Prefs().SetInt("currentSaveIndex", 3);
    OpenSlots();
    ASSERT_EQ(Find(kList)->children().size(), 3u);
    // Slot 1 is empty and gets no entry, so the position in the list is not the slot number.
    // Widget names count slots from 0, the shown label from 1: "slot2" reads "(3)".
    EXPECT_EQ(Find(kList)->children()[1]->name, "slot2");
    EXPECT_EQ(Find(kList)->children()[2]->name, "new");
    EXPECT_EQ(Text(Entry("slot0", "Name")), "(1)阿強");
    EXPECT_EQ(Text(Entry("slot0", "Info")), "最後上線時間：-\n遊戲日期：第1年9月12日(日)");
    EXPECT_EQ(Text(Entry("slot0", "Cash")), "12,000");
    EXPECT_EQ(Text(Entry("slot0", "Experience")), "35");
    EXPECT_FALSE(Visible(Entry("slot0", "Endless")));
    EXPECT_FALSE(Visible(Entry("slot0", "NewGame")));
    EXPECT_EQ(Text(Entry("slot2", "Name")), "(3)阿珍");
    EXPECT_EQ(Text(Entry("slot2", "Cash")), "7");
    EXPECT_TRUE(Visible(Entry("slot2", "Endless")));
    EXPECT_TRUE(Visible(Entry("new", "NewGame")));

    // No entry has been touched yet, so there is nothing to start or to summarise.
    EXPECT_FALSE(Visible("StartGame/Go"));
    EXPECT_TRUE(Visible("StartGame/SkillInfo/Empty"));
}

TEST_F(SaveSlotTest, TheSummaryShowsTheTouchedSave) {
    StoreSave(0, R"({"name":"阿強","day":"12","workPosition":"2","exposure":"120","daysLazy":"4",
        "title":"小職員",
        "incidents":{"i01":{"id":"i01","count":"1"},"i03":{"id":"i03","count":"2"}},
        "stories":{"h01":{"id":"h01","pool":"hk01","count":"1"}},
        "challenges":{"cg01":{"level":"1"}},
        "equipments":{"q01":{"level":"1"}},
        "books":{"b01":{"level":"5"}}})");
    OpenSlots();
    Tap(Entry("slot0", "Open"));
    const std::string s = "StartGame/SkillInfo/Selected/";
    EXPECT_TRUE(Visible(s + "Name"));
    EXPECT_FALSE(Visible("StartGame/SkillInfo/Empty"));
    EXPECT_EQ(Text(s + "Name"), "(1)阿強");
    EXPECT_EQ(Text(s + "Position/Value"), "文員");
    // The record holds neither this amount nor the position's name, only workPosition 2. Unlike
    // the cash in the list, the salary has no thousands separator.
    EXPECT_EQ(Text(s + "Salary/Value"), "12000");
    EXPECT_EQ(Text(s + "OfficeIncident/Value"), "50%");  // i01 of the two exploring incidents; i03 is not one
    EXPECT_EQ(Text(s + "Story/Value"), "100%");
    // The record supplies only what was reached; the totals lie outside it, so changing the game
    // data can move these percentages.
    EXPECT_EQ(Text(s + "Challenge/Value"), "50%");
    EXPECT_EQ(Text(s + "Equipment/Value"), "25%");
    EXPECT_EQ(Text(s + "Book/Value"), "62%");  // 5 of 8 levels: 62.5 goes to the even neighbour
    EXPECT_EQ(Text(s + "Lazyness/Value"), "4");
    EXPECT_EQ(Text(s + "Reputation/Value"), "120");
    EXPECT_EQ(Text(s + "Title/Value"), "小職員");

    Tap("StartGame/Go");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_FALSE(started[0].endless);
    EXPECT_EQ(started[0].player.name(), "阿強");
    EXPECT_FALSE(Visible("StartGame"));
    EXPECT_FALSE(Visible("Menu"));
    EXPECT_TRUE(Visible("Game"));
}

TEST_F(SaveSlotTest, AnEndlessSaveContinuesPastTheNormalLimit) {
    // Day 1800 is moved on to 1801 when the endless career starts, while day 2400 is already past
    // the limit and stays.
    StoreSave(0, R"({"name":"甲","day":"1800"})", true);
    StoreSave(1, R"({"name":"乙","day":"2400"})", true);
    Prefs().SetInt("currentSaveIndex", 1);
    OpenSlots();
    for (const char* entry : {"slot0", "slot1"}) {
        Tap(Entry(entry, "Open"));
        Tap("StartGame/Go");
        // Starting a career closes the menu and the list, so both are opened again for the next
        // entry.
        main->EnterMainMenu();
        Tap("Menu/Routes/Continue");
    }
    ASSERT_EQ(started.size(), 2u);
    EXPECT_TRUE(started[0].endless);
    EXPECT_EQ(started[0].player.day(), 1801);
    EXPECT_EQ(started[0].player.maxDay, 99999);
    EXPECT_EQ(started[1].player.day(), 2400);
}

// A current save that is cut short or is not JSON is offered back from the
// newest previous save; restoring gives exactly that career back.
TEST_F(SaveSlotTest, ABrokenSaveOffersItsPreviousSaveAndRestoresIt) {
    // The last case is valid JSON but an array, so a successful parse alone is not enough to
    // accept a save.
    const struct {
        const char* name;
        const char* broken;
    } cases[] = {{"truncated", R"({"name":"阿強","day":"13","ca)"},
                 {"not JSON", "save me"},
                 {"not a record", "[1,2]"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A new store for each case keeps the previous saves of an earlier round from being
        // offered in this one.
        engine::PreferenceStore::SetCurrent(std::make_shared<engine::PreferenceStore>());
        StoreSave(0, R"({"name":"阿強","day":"11","cash":"900"})");
        // Taken as stored, because the restore must bring back this exact string. The next
        // StoreSave turns it into the previous save; the broken text is then set directly, which
        // leaves that previous save alone.
        const std::string previous = Prefs().GetString("save_000");
        StoreSave(0, R"({"name":"阿強","day":"12"})");
        Prefs().SetString("save_000", c.broken);  // cut short while the day-12 save was written
        OpenSlots();
        ASSERT_EQ(Find(kList)->children().size(), 2u);
        EXPECT_TRUE(Visible(Entry("slot0", "Broken")));
        // The entry already shows the date of the save on offer, day 11, not that of the broken
        // day 12.
        EXPECT_EQ(Text(Entry("slot0", "Info")), "最後上線時間：-\n遊戲日期：第1年9月11日(六)");

        Tap(Entry("slot0", "Open"));
        ASSERT_TRUE(Visible("StartGame/Restore"));
        EXPECT_NE(Text("StartGame/Restore/Window/Text").find("第1年9月11日(六)"), std::string::npos);
        EXPECT_EQ(Prefs().GetString("save_000"), c.broken);  // nothing happens before the confirmation
        Tap("StartGame/Restore/Window/Ok");
        EXPECT_EQ(Prefs().GetString("save_000"), previous);
        EXPECT_FALSE(Visible("StartGame/Restore"));
        EXPECT_FALSE(Visible(Entry("slot0", "Broken")));
        // The first tap only opened the restore window; once the slot is good, a tap selects it as
        // usual.
        Tap(Entry("slot0", "Open"));
        Tap("StartGame/Go");
        ASSERT_FALSE(started.empty());
        EXPECT_EQ(started.back().player.ToString(), previous);
        // Ends this round's controller before the next round changes the store and starts the menu
        // again.
        main.reset();
    }
}

TEST_F(SaveSlotTest, CancellingARestoreLeavesTheSlotAsItWas) {
    StoreSave(0, R"({"name":"阿強","day":"11"})");
    StoreSave(0, R"({"name":"阿強","day":"12"})");
    Prefs().SetString("save_000", "{");
    OpenSlots();
    Tap(Entry("slot0", "Open"));
    Tap("StartGame/Restore/Window/Cancel");
    EXPECT_FALSE(Visible("StartGame/Restore"));
    EXPECT_EQ(Prefs().GetString("save_000"), "{");
    // The mark stays, as the slot is still unreadable and its previous save still unused.
    EXPECT_TRUE(Visible(Entry("slot0", "Broken")));
}

TEST_F(SaveSlotTest, ABrokenSaveWithoutAnyGoodPreviousSaveIsLeftOut) {
    Prefs().SetString("save_000", "{");
    // With the previous save unreadable too there is nothing to offer, so the slot gets no entry
    // at all, not even one marked broken.
    Prefs().SetString("save_000_prev1", "nope");
    OpenSlots();
    ASSERT_EQ(Find(kList)->children().size(), 1u);
    EXPECT_TRUE(Visible(Entry("new", "NewGame")));
}
