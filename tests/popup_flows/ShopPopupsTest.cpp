// Books, equipment and contests bought on the day screen: the list texts,
// every refusal in its order, the purchase paths to the day's end, and
// contests won and lost through the battle's way out.
#include <gtest/gtest.h>

#include "engine/ui/Button.h"
#include "game/Helper/PopupBookHelper.h"
#include "game/Helper/PopupContestHelper.h"
#include "game/Helper/PopupEquipmentHelper.h"
#include "popup_flows/PopupTestSupport.h"

namespace popuptest {
namespace {

using Tamarind::Data::Book;
using Tamarind::Data::Contest;
using Tamarind::Data::Equipment;

// Buys books, equipment and contest entries and follows each purchase from the price paid to the
// next day. Home() starts a career with a chosen cash and energy; the contest fixture below builds
// on it, moves on to the field and replaces the battle with a timer. Purchases go either through a
// tap on the row's button or straight to OnPurchase with the item and its current level, which
// lets a test reach the refusals directly. Refusals are judged by the recorded notices and by an
// unchanged player.
class ShopPopupsTest : public PopupTest {
protected:
    // Cash is set as the career starts, but energy only once the day waits for an action, so the
    // test begins with exactly that figure.
    void Home(int cash, int energy = 100) {
        // Day 4 is a Saturday at home.
        Begin(4, [cash](Player& p) { p.SetCash(cash); });
        player->SetEnergy(energy);
    }
    const Book& BookNamed(const std::string& id) { return *GameController::books->GetById(id); }
};

TEST_F(ShopPopupsTest, TheBookListShowsLevelsHidesWhatIsNotOfferedAndFinishedHiddenBooks) {
    Home(5000);
    player->Set("books.b02.level", 1);  // finished, and its list hides finished books
    Open([&] { controller->OpenBook(); }, "Popup/Window/Book");
    const std::string row = "Popup/Window/Book/Scroll/List/";
    EXPECT_EQ(Text(row + "b01/Name"), "拳經上卷");
    EXPECT_EQ(Text(row + "b01/Level"), "LV. 0");
    EXPECT_EQ(Text(row + "b01/Price"), "1,200");
    EXPECT_EQ(Text(row + "b01/Skill"), "拳勁");
    EXPECT_FALSE(Visible(row + "b02"));
    EXPECT_FALSE(Visible(row + "b03"));  // not for sale
    Shot("book");

    player->Set("books.b01.level", 2);
    // The level was changed behind an open popup, so the rows have to be filled again before they
    // are read.
    popups->book().Refresh();
    EXPECT_EQ(Text(row + "b01/Name"), "拳經全套");
    EXPECT_EQ(Text(row + "b01/Level"), "[c][ffc400]LV. MAX[/c]");
    EXPECT_FALSE(Visible(row + "b01/Buy"));
}

TEST_F(ShopPopupsTest, BookRefusalsComeInOrderAndChangeNothing) {
    struct Case {
        const char* what;
        int cash, energy;
        const char* notice;
    };
    // The first case lacks both, so its notice shows that energy is tested before cash. In the
    // second, 1199 is one short of the price of 1,200.
    for (const Case& c : {Case{"no energy and no cash", 0, 5, "insufficientEnergy"},
                          Case{"energy but no cash", 1199, 100, "insufficientCash"}}) {
        SCOPED_TRACE(c.what);
        // gtest calls SetUp once per test, not once per case. Each pass therefore tears down the
        // running fixture and builds a new one, and the last one is left for gtest's own TearDown.
        TearDown();
        SetUp();
        Home(c.cash, c.energy);
        Open([&] { controller->OpenBook(); }, "Popup/Window/Book");
        popups->book().OnPurchase(BookNamed("b01"), 0);
        Settle();
        ASSERT_FALSE(shown.empty());
        EXPECT_EQ(shown.front().id, c.notice);
        EXPECT_EQ(player->cash(), c.cash);
        EXPECT_EQ(player->Get<int>("books.b01.level"), 0);
        EXPECT_TRUE(Visible("Popup/Window/Book"));
        EXPECT_EQ(audio->lastSound(), "btnPurchase");
    }
}

TEST_F(ShopPopupsTest, ABookBoughtPaysRunsItsOperationsAndEndsTheDayAfterItsNotice) {
    Home(5000);
    const int day = player->day(), strength = player->strength(), energy = player->energy();
    Open([&] { controller->OpenBook(); }, "Popup/Window/Book");
    Tap("Popup/Window/Book/Scroll/List/b01/Buy");
    Tap("Popup/Window/Book/Scroll/List/b01/Buy");  // a second tap while it closes buys nothing
    // One price is gone after two taps. These checks come before any time is run, so the purchase
    // takes effect at the tap itself.
    EXPECT_EQ(player->cash(), 5000 - 1200);
    EXPECT_EQ(player->Get<int>("books.b01.level"), 1);
    EXPECT_EQ(player->strength(), strength + 1);
    EXPECT_EQ(player->lastAction(), 25);
    EXPECT_LT(player->energy(), energy);  // the day's upkeep ran
    WaitFor(Waiting::Action);
    EXPECT_EQ(player->day(), day + 1);
    // IndexOf must have found the notice before its result is used as an index into shown.
    ASSERT_GE(IndexOf("levelUp"), 0);
    EXPECT_EQ(shown[IndexOf("levelUp")].text, "拳勁提升了！");
}

TEST_F(ShopPopupsTest, EquipmentKeepsWithinTheCapacityUnlessItIgnoresIt) {
    Home(5000);
    player->SetEquipmentCapacity(1);
    player->Set("equipments.q02.level", 0);
    player->Set("equipments.q01.level", 1);  // ignores the capacity: the load stays 0
    player->Set("equipments.qx.level", 1);   // counts: the load is full
    player->Set("equipments.q01.ignoreCapacity", "True");
    Open([&] { controller->OpenEquipment(); }, "Popup/Window/Equipment");
    EXPECT_EQ(Text("Popup/Window/Equipment/Header/Capacity"), "1");
    // Two pieces are owned at level 1, but only qx counts, so the load is 1 of 1 and the purchase
    // of q02 is refused.
    EXPECT_EQ(Text("Popup/Window/Equipment/Header/Amount"), "1");
    Shot("equipment");
    const auto& tv = *GameController::equipments->GetById("q02");
    popups->equipment().OnPurchase(tv, 0);
    Settle();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.front().id, "insufficientEquipmentCapacity");
    EXPECT_EQ(player->cash(), 5000);

    const int day = player->day();
    const auto& bed = *GameController::equipments->GetById("q01");
    // With the load still full, q01 can go from level 1 to 2 because it ignores the capacity.
    popups->equipment().OnPurchase(bed, 1);
    EXPECT_EQ(player->cash(), 5000 - 500);
    EXPECT_EQ(player->Get<int>("equipments.q01.level"), 2);
    EXPECT_EQ(player->lastAction(), 26);
    WaitFor(Waiting::Action);
    EXPECT_EQ(player->day(), day + 1);
    EXPECT_EQ(shown[IndexOf("levelUp")].text, "好床提升了！");
}

class ContestTest : public ShopPopupsTest {
protected:
    void SetUp() override {
        // The base SetUp creates the controller, so the hook can only be set after it.
        ShopPopupsTest::SetUp();
        // The battle itself is another part's: the hook stands in for its end.
        controller->startBattle = [this](const Player& opponent, bool, bool, std::shared_ptr<Player>) {
            opponentName = opponent.name();
            // The timer runs on the fast-forwarded clock, so WaitFor brings it due. win is read
            // when it fires, not when the battle starts.
            runtime->After(this, 1.0, [this] { controller->FinishBattle(win); });
        };
    }
    // Expects to be called once per test, before the popup opens. Notices are cleared a second
    // time because the way to the field may add its own to those Begin removed.
    void Field(int cash) {
        Home(cash);
        player->Set("contests.ct1.id", "ct1");
        controller->GoField();
        WaitFor(Waiting::Action);
        shown.clear();
    }
    const Contest& ct1() { return *GameController::contests->GetById("ct1"); }
    bool win = true;
    std::string opponentName;
};

TEST_F(ContestTest, TheListShowsLockedOpenAndFinishedContests) {
    Field(5000);
    Open([&] { controller->OpenContest(); }, "Popup/Window/Contest");
    const std::string row = "Popup/Window/Contest/Scroll/List/";
    EXPECT_EQ(Text(row + "ct2/Description"), "未夠班");
    EXPECT_FALSE(Visible(row + "ct2/EnterGroup"));
    EXPECT_EQ(Text(row + "ct1/Description"), "打擂台");
    EXPECT_EQ(Text(row + "ct1/LevelGroup/Level"), "0/2");
    EXPECT_TRUE(Visible(row + "ct1/EnterGroup/Enter"));
    EXPECT_FALSE(Visible(row + "ct1/Complete"));
    Shot("contest");
    player->Set("contests.ct1.level", 2);
    popups->contest().Refresh();
    EXPECT_EQ(Text(row + "ct1/Description"), "常勝將軍");
    EXPECT_TRUE(Visible(row + "ct1/Complete"));
    EXPECT_FALSE(Visible(row + "ct1/EnterGroup"));
}

TEST_F(ContestTest, VictoryRaisesTheLevelAndTheLastStageAddsItsMaxLevelOperations) {
    Field(5000);
    player->Set("contests.ct1.level", 1);
    const int exposure = player->exposure(), fitness = player->fitness(), day = player->day();
    Open([&] { controller->OpenContest(); }, "Popup/Window/Contest");
    Tap("Popup/Window/Contest/Scroll/List/ct1/EnterGroup/Enter");
    // The entry at level 1 costs 200, while the one at level 0 costs 100.
    EXPECT_EQ(player->cash(), 5000 - 200);
    EXPECT_EQ(player->lastAction(), 22);
    WaitFor(Waiting::Action);
    EXPECT_EQ(opponentName, "古惑仔");
    EXPECT_EQ(player->Get<int>("contests.ct1.level"), 2);
    // Going from 1 to 2 reaches the last stage, so the 3 for the win and the 100 of the max-level
    // operations come together, 103 in all.
    EXPECT_EQ(player->exposure(), exposure + 3 + 100);
    EXPECT_LT(player->fitness(), fitness);  // the entry's operations ran
    EXPECT_EQ(player->day(), day + 1);
}

TEST_F(ContestTest, DefeatKeepsTheFeePaidAndTheLevelUnchanged) {
    win = false;
    Field(5000);
    const int exposure = player->exposure(), day = player->day();
    Open([&] { controller->OpenContest(); }, "Popup/Window/Contest");
    popups->contest().OnPurchase(ct1(), 0);
    WaitFor(Waiting::Action);
    // The fee of 100 is taken on entry and a lost battle does not return it; the day is used up as
    // well.
    EXPECT_EQ(player->cash(), 5000 - 100);
    EXPECT_EQ(player->Get<int>("contests.ct1.level"), 0);
    EXPECT_EQ(player->exposure(), exposure);
    EXPECT_EQ(player->day(), day + 1);
}

TEST_F(ContestTest, AContestRefusesWithoutEnergyFirstThenWithoutCash) {
    Field(50);
    player->SetEnergy(0);
    Open([&] { controller->OpenContest(); }, "Popup/Window/Contest");
    popups->contest().OnPurchase(ct1(), 0);
    player->SetEnergy(100);
    popups->contest().OnPurchase(ct1(), 0);
    Settle(10);
    EXPECT_EQ(ShownIds(), (std::vector<std::string>{"insufficientEnergy", "insufficientCash"}));
    EXPECT_EQ(player->cash(), 50);
    // Only the battle hook fills this name, so an empty one shows that neither refused entry
    // started a battle.
    EXPECT_TRUE(opponentName.empty());
}

}  // namespace
}  // namespace popuptest
