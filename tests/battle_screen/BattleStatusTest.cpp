// The battle status popup's texts and its layout.
#include "battle_logic/BattleTestSupport.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutLibrary.h"
#include "engine/ui/Table.h"
#include "game/Battle/PopupBattleStatusHelper.h"

namespace BattleTests {
namespace {

using Row = PopupBattleStatusHelper::StyleRow;

TEST_F(BattleTest, StatusTextsShowTheBattleChangesInBrackets) {
    auto fighter = Fighter("player");
    fighter->ResetSelectedStyles();
    fighter->ResetSelectedSpell();
    // tackleCurrent is filled here and not touched again, so once tackleExtra is 7 the text keeps
    // its 40 and only gains the bracket.
    fighter->tackleCurrent = fighter->tackle();
    auto plain = PopupBattleStatusHelper::TextsOf(*fighter);
    // No extras: no brackets anywhere.
    EXPECT_EQ(plain.health, "400/400");
    EXPECT_EQ(plain.mana, "0/460");
    EXPECT_EQ(plain.attack, "90");
    EXPECT_EQ(plain.defense, "0%");
    EXPECT_EQ(plain.dodge, "6%");
    EXPECT_EQ(plain.hitrate, "10%");
    EXPECT_EQ(plain.explode, "130%");
    EXPECT_EQ(plain.tackle, "40");
    EXPECT_EQ(plain.strikeName, "直拳");
    EXPECT_EQ(plain.strikeMana, "10");
    EXPECT_EQ(plain.spellName, "金鐘罩");
    // Comparing whole vectors fixes the number of rows and their order as well as the text in each
    // column.
    EXPECT_EQ(plain.styles, (std::vector<Row>{{"詠春拳", "", "1", "20"}, {"洪拳", "", "1", "10"}}));

    fighter->Set("defenseBase", "80");
    // With base 80 and extra 10 the remainder is 10, raised to 25. The text therefore shows 100 -
    // 25 = 75, and its bracket shows 75 - 80 = -5 instead of the +10 set here.
    fighter->defenseExtra = 10;  // 100 - 80 - 10 is clamped to 25
    fighter->attackExtra = 5;
    fighter->dodgeExtra = -3;
    fighter->explodeExtra = 20;
    fighter->tackleExtra = 7;
    auto changed = PopupBattleStatusHelper::TextsOf(*fighter);
    EXPECT_EQ(changed.attack, "95(+5)");
    EXPECT_EQ(changed.defense, "75%(-5)");  // the clamp leaves less than the extra
    EXPECT_EQ(changed.dodge, "3%(-3)");
    EXPECT_EQ(changed.explode, "130%(+20)");
    EXPECT_EQ(changed.tackle, "40(+7)");
    EXPECT_EQ(changed.shield, "0%");

    // Without strike and spell those parts are empty.
    fighter->strike.reset();
    fighter->selectedSpell.reset();
    auto bare = PopupBattleStatusHelper::TextsOf(*fighter);
    // The joined text is empty only if each of the four parts is, so one comparison covers them
    // all.
    EXPECT_EQ(bare.strikeName + bare.strikeLevel + bare.strikeMana + bare.spellName, "");
}

TEST_F(BattleTest, StatusPopupFillsItsLayout) {
    engine::ui::LayoutLibrary layouts;
    auto text =
        engine::ReadFile(std::string(TAMARIND_TEST_DATA) + "/../../assets/layouts/battle_status.json");
    // The asserts stop the test here because the lines below dereference the text and then the
    // root.
    ASSERT_TRUE(text);
    ASSERT_TRUE(layouts.LoadText("battle_status", *text, "battle_status.json"));
    auto root = layouts.Instantiate("battle_status");
    ASSERT_TRUE(root);
    PopupBattleStatusHelper popup(root);
    auto npc = Fighter("npc");
    npc->ResetSelectedStyles();
    bool closed = false;
    popup.Init(*npc, [&] { closed = true; });
    EXPECT_TRUE(root->shown());
    EXPECT_EQ(root->FindAs<engine::ui::Label>("Window/Name")->text(), "古惑仔");
    // The npc has one style, so the list must hold exactly one row, whatever rows the layout file
    // itself contains.
    EXPECT_EQ(root->Find("Window/Styles")->children().size(), 1u);
    EXPECT_EQ(root->FindAs<engine::ui::Label>("Window/Styles/Row/Name")->text(), "太極");
    popup.ToggleInstruction();
    EXPECT_TRUE(root->Find("Window/Instruction")->shown());
    popup.ToggleInstruction();
    // Showing the instruction is checked at once, but hiding it is checked only after the runtime
    // has advanced by 0.5.
    runtime->Advance(0.5);
    EXPECT_FALSE(root->Find("Window/Instruction")->shown());
    popup.Close();
    // Close must call the callback given to Init and hide the root without any further advance of
    // the runtime.
    EXPECT_TRUE(closed);
    EXPECT_FALSE(root->shown());
}

}  // namespace
}  // namespace BattleTests
