// The career journal: days of play record their entries in order with the
// day label (incidents, battles fought through the real battle, contests, the
// ending), the journal survives save and load and stops at its bound, and
// saves without it (or with a broken one) load with an empty journal.
#include <gtest/gtest.h>

#include "engine/json/JsonNode.h"
#include "engine/json/JsonParser.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/ui/ProgressBar.h"
#include "game/Controller/BattleController.h"
#include "game/Controller/GameBattleHost.h"
#include "game/Data/CareerJournal.h"
#include "game/Data/IncidentCollection.h"
#include "game/Helper/PopupBookHelper.h"
#include "game/Helper/PopupChallengeHelper.h"
#include "game/Helper/PopupContestHelper.h"
#include "game/Helper/PopupStatusHelper.h"
#include "popup_flows/PopupTestSupport.h"

namespace popuptest {
namespace {

using Tamarind::Data::CareerJournal;

std::vector<std::string> Texts(const CareerJournal& journal) {
    std::vector<std::string> texts;
    for (const auto& entry : journal.Entries()) texts.push_back(entry.Get<std::string>("text"));
    return texts;
}

class JournalTest : public PopupTest {};

TEST_F(JournalTest, DaysOfPlayRecordTheirEntriesInOrderAndTheyComeBackFromTheSave) {
    controller->startBattle = [this](const Player&, bool, bool, std::shared_ptr<Player>) {
        runtime->After(this, 1.0, [this] { controller->FinishBattle(true); });
    };
    Begin(4, [](Player& p) {
        p.SetCash(5000);
        p.SetExperience(500);
        p.SetWorkExistence(0);
        p.Set("contests.ct1.id", "ct1");
    });
    // Saturday: a book.
    const std::string saturday = GameController::GetDayLabel(*player);
    Open([&] { controller->OpenBook(); }, "Popup/Window/Book");
    popups->book().OnPurchase(*GameController::books->GetById("b01"), 0);
    WaitFor(Waiting::Action);
    // Sunday: a contest in the field.
    controller->GoField();
    WaitFor(Waiting::Action);
    const std::string sunday = GameController::GetDayLabel(*player);
    Open([&] { controller->OpenContest(); }, "Popup/Window/Contest");
    popups->contest().OnPurchase(*GameController::contests->GetById("ct1"), 0);
    WaitFor(Waiting::Action);
    // Monday: a challenge with nothing to draw.
    const std::string monday = GameController::GetDayLabel(*player);
    Open([&] { controller->OpenChallenge(); }, "Popup/Window/Challenge");
    popups->challenge().OnSelect(*GameController::challenges->GetById("cl3"));
    WaitFor(Waiting::Action);

    const CareerJournal journal(*player);
    // Sunday's end charges the week's expense, which the journal keeps too.
    EXPECT_EQ(Texts(journal), (std::vector<std::string>{"拳勁提升了！", "比賽「擂台」對古惑仔：勝出",
                                                        "交通費 450.0", "挑戰「空」"}));
    ASSERT_EQ(journal.size(), 4u);
    EXPECT_EQ(journal.Entries()[0].Get<std::string>("day"), saturday);
    EXPECT_EQ(journal.Entries()[1].Get<std::string>("day"), sunday);
    EXPECT_EQ(journal.Entries()[2].Get<std::string>("day"), sunday);
    EXPECT_EQ(journal.Entries()[3].Get<std::string>("day"), monday);

    // The morning save holds it.
    Player saved = Player::FromSlot(player->saveIndex());
    EXPECT_EQ(Texts(CareerJournal(saved)), Texts(journal));

    // The status popup lists it newest first.
    Open([&] { controller->OpenStatus(nullptr); }, "Popup/Window/Status");
    Tap("Popup/Window/Status/StatusTabs/Choose/Journal");
    EXPECT_TRUE(Visible("Popup/Window/Status/Journal"));
    EXPECT_EQ(Text("Popup/Window/Status/Journal/Entries/List/0/Text"), "挑戰「空」");
    EXPECT_EQ(Text("Popup/Window/Status/Journal/Entries/List/3/Text"), "拳勁提升了！");
    Shot("journal");
}

// Battles run as in the game: the battle host wraps the starter's callbacks,
// and the battle runs on the stepped clock with the player's moves by hand or
// by the AI.
class JournalBattleTest : public JournalTest {
protected:
    void SetUp() override {
        JournalTest::SetUp();
        host = std::make_unique<Tamarind::Controller::GameBattleHost>(*controller);
        battle = std::make_unique<Tamarind::Controller::BattleController>(host.get());
        battle->fastForward = true;
        controller->startBattle = [this](const Player& opponent, bool isPVP, bool isGuest,
                                         std::shared_ptr<Player> self) {
            Tamarind::Controller::GameBattleHost::StartBattle(*controller, *battle, opponent, isPVP, isGuest,
                                                              std::move(self));
        };
    }
    void TearDown() override {
        battle.reset();
        JournalTest::TearDown();
    }
    // Explores the district and takes the drawn story's first option, a battle.
    void Fight(const std::string& districtId) {
        controller->GoField();
        WaitFor(Waiting::Action);
        controller->field().OnDistrictSelected(*GameController::districts->GetById(districtId));
        controller->field().OnExploreClick();
        WaitFor(Waiting::Trigger);
        controller->trigger().OnClick();
        WaitFor(Waiting::Option);
        controller->incidentPopup().OnOptionSelected(controller->incidentPopup().options.at(0), 0);
    }
    // Plays on until the next day waits for its action.
    void NextDay() {
        const int day = player->day();
        ASSERT_TRUE(runtime->FastForwardUntil([&] { return player->day() > day; }, 3600)) << "day " << day;
        WaitFor(Waiting::Action);
    }
    std::unique_ptr<Tamarind::Controller::GameBattleHost> host;
    std::unique_ptr<Tamarind::Controller::BattleController> battle;
};

TEST_F(JournalBattleTest, IncidentsBattlesAContestAndTheEndingAreKeptOnceEachInOrderThroughASave) {
    // Only the two fights can be drawn: a street fight in d01, a rooftop duel in d02.
    GameController::stories = std::make_shared<Tamarind::Data::IncidentCollection>(
        engine::json::Parse("[" + GameController::stories->GetById("f01")->ToString() + "," +
                            GameController::stories->GetById("f03")->ToString() + "]"));
    Begin(3, [](Player& p) {
        p.SetDaysForceHome(1);  // a Friday at home, free for the field
        p.SetCash(5000);
        p.SetExposure(200);
        p.SetWorkExistence(0);
        p.Set("contests.ct1.id", "ct1");
    });
    std::vector<std::string> days;

    // Friday: the street fight, won by the AI's moves; its result follows the battle.
    days.push_back(GameController::GetDayLabel(*player));
    battle->autoPlaySelf = true;
    Fight("d01");
    WaitFor(Waiting::Result);
    controller->incidentPopup().OnResultConfirmed();
    NextDay();

    // Saturday: the rooftop duel, given up; a lost type 2 battle has its result too.
    days.push_back(GameController::GetDayLabel(*player));
    battle->autoPlaySelf = false;
    Fight("d02");
    ASSERT_TRUE(runtime->FastForwardUntil([&] { return battle->AwaitingLocalMove(); }, 600));
    battle->QuitBattle();
    battle->QuitBattle();
    battle->EndGameButton();  // on the defeat panel
    WaitFor(Waiting::Result);
    controller->incidentPopup().OnResultConfirmed();
    NextDay();

    // Sunday: a contest, won.
    days.push_back(GameController::GetDayLabel(*player));
    battle->autoPlaySelf = true;
    controller->GoField();
    WaitFor(Waiting::Action);
    Open([&] { controller->OpenContest(); }, "Popup/Window/Contest");
    popups->contest().OnPurchase(*GameController::contests->GetById("ct1"), 0);
    NextDay();
    ASSERT_EQ(player->Get<int>("contests.ct1.level"), 1) << "the contest was won";

    // Monday: an office incident and the option chosen.
    days.push_back(GameController::GetDayLabel(*player));
    player->SetWorkExistence(95);  // + 10 makes an incident certain
    controller->OfficeHea();
    WaitFor(Waiting::Trigger);
    controller->trigger().OnClick();
    WaitFor(Waiting::Option);
    auto& popup = controller->incidentPopup();
    const std::string incident = popup.incident->name() + "：" + popup.options.front().description();
    popup.OnOptionSelected(popup.options.front(), 0);
    WaitFor(Waiting::Result);
    popup.OnResultConfirmed();
    NextDay();

    // Tuesday: rich by the end of the day.
    days.push_back(GameController::GetDayLabel(*player));
    player->SetWorkExistence(0);
    player->SetCash(2000000);
    controller->OfficeHea();
    ASSERT_TRUE(runtime->FastForwardUntil([&] { return !controller->reachedEnding.empty(); }, 60));

    const std::vector<std::pair<std::string, std::string>> expected = {
        {days[0], "擊敗 古惑仔"},
        {days[0], "街頭挑戰：應戰"},
        {days[1], "不敵 古惑仔"},
        {days[1], "天台決鬥：赴約"},
        {days[2], "比賽「擂台」對古惑仔：勝出"},
        {days[2], "交通費 450.0"},
        {days[3], incident},
        {days[4], "結局：富翁"},
    };
    auto entries = [](Player of) {
        std::vector<std::pair<std::string, std::string>> all;
        for (const auto& entry : CareerJournal(of).Entries())
            all.emplace_back(entry.Get<std::string>("day"), entry.Get<std::string>("text"));
        return all;
    };
    EXPECT_EQ(entries(*player), expected);
    // The ending saves at once, into the endless slot.
    EXPECT_EQ(entries(Player::FromSlot(player->saveIndex(), true)), expected);
}

// Outside PvP the day screen's bars are the player's in a battle: they lie above the battle view
// and follow his health and mana.
TEST_F(JournalBattleTest, TheDayScreensBarsShowThePlayersHealthAndManaAboveTheBattle) {
    GameController::stories = std::make_shared<Tamarind::Data::IncidentCollection>(
        engine::json::Parse("[" + GameController::stories->GetById("f01")->ToString() + "]"));
    Begin(3, [](Player& p) {
        p.SetDaysForceHome(1);
        p.SetExposure(200);
    });
    battle->autoPlaySelf = false;
    Fight("d01");
    ASSERT_TRUE(runtime->FastForwardUntil([&] { return battle->AwaitingLocalMove(); }, 600));

    EXPECT_TRUE(Visible("Bars/Mana"));
    EXPECT_FALSE(Visible("Bars/Energy"));
    for (const char* bar : {"Bars/Health", "Bars/Mana"}) {
        const auto box = game->Find(bar)->WorldBounds();
        const engine::ui::Node* top = stage->HitTest({box.x + box.w / 2, box.y + box.h / 2});
        for (; top && top != game->Find("Bars"); top = top->parent()) {}
        EXPECT_TRUE(top) << bar << " is covered";
    }
    auto manaShown = [&] { return Text("Bars/Mana/Text"); };
    EXPECT_EQ(manaShown(), std::to_string(player->mana()) + "/" + std::to_string(player->manaMax()));
    player->SetMana(player->manaMax());
    EXPECT_EQ(manaShown(), std::to_string(player->manaMax()) + "/" + std::to_string(player->manaMax()));
    EXPECT_FLOAT_EQ(game->FindAs<engine::ui::ProgressBar>("Bars/Mana/Fill")->value(), 1.0f);
    player->SetHealth(player->healthMax() / 2);
    EXPECT_EQ(Text("Bars/Health/Text"),
              std::to_string(player->healthMax() / 2) + "/" + std::to_string(player->healthMax()));
}

TEST_F(JournalTest, TheJournalKeepsTheNewestEntriesUpToItsBound) {
    Player p = Player::FromCharacter(*GameController::characters->GetById("c01"), 3);
    CareerJournal journal(p);
    for (int i = 0; i < 250; ++i) journal.Add("第" + std::to_string(i) + "日", std::to_string(i));
    ASSERT_EQ(journal.size(), CareerJournal::kLimit);
    EXPECT_EQ(journal.Entries().front().Get<std::string>("text"), "50");
    EXPECT_EQ(journal.NewestFirst().front().Get<std::string>("text"), "249");
}

TEST_F(JournalTest, SavesWithoutAJournalOrWithABrokenOneLoadEmptyAndStartAFreshOne) {
    for (const char* stored : {"", R"("journal":"broken",)", R"("journal":{"a":"b"},)"}) {
        SCOPED_TRACE(stored);
        engine::PreferenceStore::Current().SetString(
            "save_004", std::string("{") + stored + R"("name":"陳大文","day":"3","saveIndex":"4"})");
        Player loaded = Player::FromSlot(4);
        ASSERT_TRUE(loaded.HasNode());
        CareerJournal journal(loaded);
        EXPECT_EQ(journal.size(), 0u);
        journal.Add("第3日", "事件");
        EXPECT_EQ(Texts(journal), std::vector<std::string>{"事件"});
        EXPECT_EQ(loaded.name(), "陳大文");
    }
}

}  // namespace
}  // namespace popuptest
