// The learning popup (caps, level texts, the study refusals in order, the
// item remembered) and the status popup (portrait, mood share, the overlays'
// selection rules and the confirm that writes the flags and saves).
#include <gtest/gtest.h>

#include "engine/prefs/PreferenceStore.h"
#include "game/Helper/PopupLearningHelper.h"
#include "game/Helper/PopupStatusHelper.h"
#include "popup_flows/PopupTestSupport.h"

namespace popuptest {
namespace {

using Tamarind::Helper::PopupLearningHelper;
using Tamarind::Helper::PopupStatusHelper;
using Kind = PopupStatusHelper::Kind;

// Drives the learning and status popups through the node tree and through their helpers' handlers,
// and checks what they show and what they write to the player. Each fixture's Home begins a game
// with chosen levels; a test then opens the popup, taps nodes by path or calls a handler, and
// reads the player, the texts and the recorded messages. The player is the shared state, written
// under string keys such as "styles.st2.level". A test that changes him behind an open popup
// refreshes it or selects the item again. Choices in the status popup reach the player only on
// Confirm.
class LearningTest : public PopupTest {
protected:
    // Called by the tests that need a game, as the level texts do not. Level 2 under a cap of 3
    // leaves room for exactly one study of the first foundation.
    void Home() {
        Begin(4, [](Player& p) {
            p.SetExperience(1000);
            p.Set("coreStyle", 2);
            p.Set("coreStyleMax", 3);
        });
    }
    // The tests rely on the order of the collection: the first entry is row f1 and the second is
    // row f2. The collection must not be empty.
    const Tamarind::Data::Foundation& f1() { return GameController::foundations->collection.front(); }
};

TEST_F(LearningTest, LevelTextsShowTheCapAndTheAmberMaximum) {
    // The arguments are level, cap and maximum. With 2, 3, 10 all three show; in 2, 10, 10 the cap
    // equals the maximum and is dropped; at 10, 10, 10 the numbers give way to the coloured MAX.
    EXPECT_EQ(PopupLearningHelper::FoundationLevelText(2, 3, 10), "LV. 2/3/10");
    EXPECT_EQ(PopupLearningHelper::FoundationLevelText(2, 10, 10), "LV. 2/10");
    EXPECT_EQ(PopupLearningHelper::FoundationLevelText(10, 10, 10), "[c][ffc400]LV. MAX[/c]");
    EXPECT_EQ(PopupLearningHelper::LevelText(3, 3), "[c][ffc400]LV. MAX[/c]");
    EXPECT_EQ(PopupLearningHelper::LevelText(2, 3), "LV. 2");
}

TEST_F(LearningTest, AFoundationAtItsCapCannotBeStudiedAndWithoutACapItsMaximumHolds) {
    Home();
    Open([&] { controller->OpenLearning(); }, "Popup/Window/Learning");
    const std::string row = "Popup/Window/Learning/FoundationList/List/";
    EXPECT_EQ(Text(row + "f1/Level"), "LV. 2/3/10");
    // Home sets no cap for this foundation, so its maximum of 3 serves as the cap and the text has
    // two numbers instead of three.
    EXPECT_EQ(Text(row + "f2/Level"), "LV. " + std::to_string(player->Get<int>("coreSpell")) + "/3");
    EXPECT_EQ(PopupLearningHelper::GetFoundationMaxLevel(GameController::foundations->collection[1], *player),
              3);
    // No spell or style learnt: those lists are empty.
    EXPECT_FALSE(Visible("Popup/Window/Learning/SpellList"));
    Tap(row + "f1/Select");
    EXPECT_TRUE(Visible("Popup/Window/Learning/SkillInfo/InfoSelected/Study"));
    EXPECT_EQ(Text("Popup/Window/Learning/SkillInfo/InfoSelected/Level"), "LV. 3");
    Shot("learning");

    player->Set("coreStyle", 3);
    // The level was written straight to the player, so the open popup has to read it again.
    popups->learning().Refresh();
    // At the cap but below the maximum of 10, so the numbers stay and MAX does not appear.
    EXPECT_EQ(Text(row + "f1/Level"), "LV. 3/3/10");
    EXPECT_FALSE(Visible("Popup/Window/Learning/SkillInfo/InfoSelected/Study"));
    // The button is hidden by now; calling the handler directly shows that it refuses by itself
    // and does not depend on the button.
    popups->learning().OnPurchase();
    Settle();
    EXPECT_EQ(ShownIds(), std::vector<std::string>{"maxLevel"});
}

TEST_F(LearningTest, StudyRefusalsComeInOrderEnergyFirst) {
    Home();
    // All three obstacles stand at once and are lifted one by one, so each call meets the next
    // check: energy 0 stops the first, level 3 of 3 the second, and experience 0 the third.
    player->Set("coreStyle", 3);  // at its cap
    player->SetEnergy(0);
    player->SetExperience(0);
    Open([&] { controller->OpenLearning(); }, "Popup/Window/Learning");
    auto& learning = popups->learning();
    learning.OnFoundationTableEntryClick(f1());
    learning.OnPurchase();
    player->SetEnergy(100);
    learning.OnPurchase();
    player->Set("coreStyle", 2);
    // Selected again after the level was lowered, so the third call works with the new level.
    learning.OnFoundationTableEntryClick(f1());
    learning.OnPurchase();
    // Leaves time for all three messages to be shown before the list is compared.
    Settle(10);
    EXPECT_EQ(ShownIds(),
              (std::vector<std::string>{"insufficientEnergy", "maxLevel", "insufficientExperience"}));
    // Still the 2 set above, so none of the refused calls raised the level.
    EXPECT_EQ(player->Get<int>("coreStyle"), 2);
}

TEST_F(LearningTest, AStudyRaisesTheLevelPaysInExperienceEndsTheDayAndIsRememberedOnItsTab) {
    Home();
    player->Set("styles.st2.id", "st2");
    player->Set("styles.st2.level", 1);
    // Taken before the study, because the study ends the day and the game moves on to the next
    // one.
    const int day = player->day();
    Open([&] { controller->OpenLearning(); }, "Popup/Window/Learning");
    popups->learning().SwitchTab(PopupLearningHelper::Tab::Style);
    Tap("Popup/Window/Learning/StyleList/List/st2/Select");
    EXPECT_EQ(popups->learning().selectedExperienceRequired, 100);
    Tap("Popup/Window/Learning/SkillInfo/InfoSelected/Study");
    EXPECT_EQ(player->Get<int>("styles.st2.level"), 2);
    // 1000 from Home less the 100 required.
    EXPECT_EQ(player->experience(), 900);
    EXPECT_EQ(player->lastAction(), 23);
    WaitFor(Waiting::Action);
    EXPECT_EQ(player->day(), day + 1);
    EXPECT_EQ(shown[IndexOf("levelUp")].text, "st2提升了！");

    // A learnt-from-nothing spell writes its id, so it joins the player's spells.
    Open([&] { controller->OpenLearning(); }, "Popup/Window/Learning");
    EXPECT_EQ(popups->learning().tab(), PopupLearningHelper::Tab::Style);
    EXPECT_EQ(Text("Popup/Window/Learning/SkillInfo/InfoSelected/Name"), "st2");
    // The handlers are called without switching tabs: the popup has reopened on the style tab it
    // remembered.
    popups->learning().OnSpellTableEntryClick(GameController::spells->collection.front());
    popups->learning().OnPurchase();
    EXPECT_EQ(player->Get<std::string>("spells.sp1.id"), "sp1");
    EXPECT_EQ(player->spells().size(), 1u);
}

// The mark follows the list shown: a tap on a tab, and on opening the tab of what is in training.
TEST_F(LearningTest, TheOpenTabIsMarked) {
    Home();
    const std::string tabs = "Popup/Window/Learning/Tabs/";
    auto marked = [&] {
        // Joins the names of all marked tabs, so two marks would give "FoundationSpell" and none
        // an empty text, and either fails the comparison.
        std::string out;
        for (const char* tab : {"Foundation", "Spell", "Style"})
            if (game->Find(tabs + tab)->tint == engine::ui::Color::White()) out += tab;
        return out;
    };
    Open([&] { controller->OpenLearning(); }, "Popup/Window/Learning");
    Settle();
    EXPECT_EQ(marked(), "Foundation");
    Tap(tabs + "Spell");
    EXPECT_EQ(marked(), "Spell");
    EXPECT_TRUE(Visible("Popup/Window/Learning/SpellList"));
    controller->ClosePopup();
    Settle();
    // Set while the popup is closed, since the tab is chosen on opening. Spell was the last tab
    // open, so Style can only come from the training.
    player->selectedStyleInTraining = GameController::styles->collection.front();
    Open([&] { controller->OpenLearning(); }, "Popup/Window/Learning");
    EXPECT_EQ(marked(), "Style");
    EXPECT_TRUE(Visible("Popup/Window/Learning/StyleList"));
}

class StatusTest : public PopupTest {
protected:
    // Four styles are learnt: st1 is the strike, st2 and st3 are chosen, and st4 is free to pick.
    // The one spell is learnt but not selected.
    void Home() {
        Begin(4, [](Player& p) {
            for (const char* id : {"st1", "st2", "st3", "st4"}) {
                p.Set(std::string("styles.") + id + ".id", id);
                p.Set(std::string("styles.") + id + ".level", 1);
            }
            // The flags are stored as the texts "true" and "false", and the checks after Confirm
            // compare those texts.
            p.Set("styles.st1.strike", "true");
            p.Set("styles.st2.selected", "true");
            p.Set("styles.st3.selected", "true");
            p.Set("spells.sp1.id", "sp1");
            p.Set("spells.sp1.level", 2);
            // Gives two style slots, both taken by st2 and st3, so another style fits only after
            // one is removed.
            p.Set("coreStyle", 2);
        });
    }
};

TEST_F(StatusTest, PortraitsByNameAndTheMoodShareOfTheAttack) {
    EXPECT_EQ(PopupStatusHelper::PortraitOf("傲驕港女"), 2);
    // A name without a portrait of its own gives 0.
    EXPECT_EQ(PopupStatusHelper::PortraitOf("陳大文"), 0);
    // The first value includes the mood and the second does not: 105 - 100 gives +5, 97 - 100
    // gives -3, and equal values drop the bracket.
    EXPECT_EQ(PopupStatusHelper::AttackText(105, 100), "105(♥+5)");
    EXPECT_EQ(PopupStatusHelper::AttackText(97, 100), "97(♥-3)");
    EXPECT_EQ(PopupStatusHelper::AttackText(100, 100), "100");
}

TEST_F(StatusTest, ThePopupShowsTheCharacterAndHisPicks) {
    Home();
    Open([&] { controller->OpenStatus(nullptr); }, "Popup/Window/Status");
    Shot("status");
    EXPECT_EQ(Text("Popup/Window/Status/SaveIndex"), "02");
    for (int i = 1; i <= 5; ++i)
        EXPECT_FALSE(Visible("Popup/Window/Status/Portrait/Portrait" + std::to_string(i)));
    EXPECT_EQ(Text("Popup/Window/Status/StatusTabs/Attributes/Strength"), std::to_string(player->strength()));
    // Built with the same helper, so this checks which of the player's values reach the label; the
    // format has its own test.
    EXPECT_EQ(Text("Popup/Window/Status/StatusTabs/Combat/Attack"),
              PopupStatusHelper::AttackText(player->attack(), player->attackWithoutMood()));
    EXPECT_EQ(Text("Popup/Window/Status/StatusTabs/Strike/Title"), "st1");
    EXPECT_EQ(Text("Popup/Window/Status/StatusTabs/Spell/Title"), "");  // none selected
    EXPECT_TRUE(Visible("Popup/Window/Status/StatusTabs/SelectedStyles/List/st2"));
    EXPECT_TRUE(Visible("Popup/Window/Status/StatusTabs/SelectedStyles/List/st3"));
}

TEST_F(StatusTest, TheOverlaysListByNumberAndNeverMixTheStrikeWithTheStyles) {
    Home();
    Open([&] { controller->OpenStatus(nullptr); }, "Popup/Window/Status");
    auto& status = popups->status();
    status.OpenSelection(Kind::Strike);
    // st2 and st3 are missing because they are chosen styles. st4 comes before st1 since the order
    // follows the styles' numbers and not their ids.
    EXPECT_EQ(status.listedIds, (std::vector<std::string>{"st4", "st1"}));  // no chosen style
    status.OpenSelection(Kind::Styles);
    // Styles already chosen stay in the list, as this is where they are removed; only the strike
    // st1 is left out.
    EXPECT_EQ(status.listedIds,
              (std::vector<std::string>{"st4", "st3", "st2"}));  // "9" before "10", no strike
    Shot("status-styles");
    status.OpenSelection(Kind::Spell);
    EXPECT_EQ(status.listedIds, std::vector<std::string>{"sp1"});
}

TEST_F(StatusTest, MoreChosenStylesThanSlotsOnlyAllowRemovingUntilASlotIsFree) {
    Home();
    // Lowered before the popup opens, so one slot stands against two chosen styles: 1 - 2 = -1.
    player->Set("coreStyle", 1);
    Open([&] { controller->OpenStatus(nullptr); }, "Popup/Window/Status");
    auto& status = popups->status();
    status.OpenSelection(Kind::Styles);
    EXPECT_EQ(status.slotLeft, -1);
    EXPECT_EQ(Text("Popup/Window/Status/SelectionOverlay/SlotGroup/SlotLeft"), "-1");
    const std::string list = "Popup/Window/Status/SelectionOverlay/Selection/List/";
    Tap(list + "st4/Select");  // no free slot: nothing
    EXPECT_FALSE(Visible(list + "st4/Check"));
    Tap(list + "st2/Select");  // removed: 0 free
    Tap(list + "st4/Select");  // still nothing
    EXPECT_EQ(status.slotLeft, 0);
    Tap(list + "st3/Select");  // removed: 1 free
    Tap(list + "st4/Select");  // now it fits
    EXPECT_TRUE(Visible(list + "st4/Check"));
    // From -1, taking out st2 and st3 gives 1, and adding st4 brings it back to 0.
    EXPECT_EQ(status.slotLeft, 0);
}

TEST_F(StatusTest, ConfirmWritesEveryChoiceSinceOpeningAndSavesTheSlot) {
    Home();
    Open([&] { controller->OpenStatus(nullptr); }, "Popup/Window/Status");
    auto& status = popups->status();
    const std::string list = "Popup/Window/Status/SelectionOverlay/Selection/List/";
    status.OpenSelection(Kind::Strike);
    Tap(list + "st4/Select");
    status.OnSelectionOverlayClose();  // closed without confirming: the choice stays
    status.OpenSelection(Kind::Spell);
    Tap(list + "sp1/Select");
    status.OpenSelection(Kind::Styles);
    Tap(list + "st2/Select");  // out
    Tap(list + "st4/Select");  // in (the strike chosen above is not the strike yet)
    // Pressed on the styles overlay, yet it writes the strike and the spell picked earlier as
    // well.
    Tap("Popup/Window/Status/SelectionOverlay/Confirm");
    EXPECT_EQ(player->Get<std::string>("styles.st4.strike"), "true");
    // The former strike is written as "false", which keeps a single strike among the styles.
    EXPECT_EQ(player->Get<std::string>("styles.st1.strike"), "false");
    EXPECT_EQ(player->Get<std::string>("spells.sp1.selected"), "true");
    EXPECT_EQ(player->Get<std::string>("styles.st2.selected"), "false");
    EXPECT_EQ(player->Get<std::string>("styles.st3.selected"), "true");
    EXPECT_EQ(player->Get<std::string>("styles.st4.selected"), "true");
    // The page behind the overlay shows the new strike without the popup being opened again.
    EXPECT_EQ(Text("Popup/Window/Status/StatusTabs/Strike/Title"), "st4");
    EXPECT_TRUE(Visible("Popup/Window/Status/StatusTabs"));
    // A fresh load from the slot, so it fails if Confirm changed only the player in memory.
    const Player saved = Player::FromSlot(player->saveIndex());
    EXPECT_EQ(saved.Get<std::string>("styles.st4.strike"), "true");
}

}  // namespace
}  // namespace popuptest
