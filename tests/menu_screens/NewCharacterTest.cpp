/*
 * Follows the two ways from the menu into a game: choosing a character for a new career, and
 * carrying a finished career on in endless mode. Most tests log in, tap through the screens, and
 * then look at what dayCycle.init received in `started` and at currentSaveIndex in the store.
 * Which slot is taken and which careers are listed depends on the saves stored beforehand, so
 * these are set up before the screen is opened.
 */
#include "game/Controller/CharacterSettingController.h"
#include "game/Controller/EndlessModeController.h"
#include "menu_screens/MenuFixture.h"

using Tamarind::Controller::CharacterSettingController;

class NewCharacterTest : public MenuFixture {
protected:
    void LogIn() {
        StartMenu();
        // Hiding the splash directly saves waiting for its fade; otherwise it would cover the
        // login button.
        Find("Sponsor")->Hide();
        Tap("Menu/Login/Local");
    }
};

TEST_F(NewCharacterTest, TheSlotSearchNeverStartsBelowZero) {
    StoreSave(0, R"({"name":"a"})");
    Prefs().SetInt("currentSaveIndex", -4);
    // From -4 the search is raised to 0, finds that slot taken and answers 1.
    EXPECT_EQ(CharacterSettingController::FreeSlotFrom(-4), 1);
}

// "character_" is ten characters long, so position 10 is the first one after it. Only that digit
// is read, which turns "character_12" into 1; a missing character or one that is no digit gives 0.
TEST(CharacterNumber, IsTheDigitAtPositionTen) {
    EXPECT_EQ(CharacterSettingController::CharacterNumber("character_3"), 3);
    EXPECT_EQ(CharacterSettingController::CharacterNumber("character_12"), 1);
    EXPECT_EQ(CharacterSettingController::CharacterNumber("character_"), 0);
    EXPECT_EQ(CharacterSettingController::CharacterNumber("character_x"), 0);
    EXPECT_EQ(CharacterSettingController::CharacterNumber(""), 0);
}

TEST_F(NewCharacterTest, TheChoiceListsEveryCharacterWithItsPortrait) {
    LogIn();
    Tap("Menu/Routes/NewCharacter");
    // The entries in the list are named after their character ids, so a path can address one
    // directly.
    const std::string list = "SelectCharacter/ListFrame/Scroll/List/";
    EXPECT_EQ(Find("SelectCharacter/ListFrame/Scroll/List")->children().size(), 3u);
    EXPECT_EQ(Text(list + "character_2/Name"), "阿珍");
    // Each entry holds five portraits, and only the one with the character's own number may show.
    for (int portrait = 1; portrait <= 5; ++portrait)
        EXPECT_EQ(Visible(list + "character_2/Portrait" + std::to_string(portrait)), portrait == 2)
            << portrait;
    Tap(list + "character_2/Open");
    EXPECT_FALSE(Visible("SelectCharacter"));
    EXPECT_TRUE(Visible("CharacterSetting"));
    EXPECT_EQ(Text("CharacterSetting/Name"), "阿珍");
    // Back goes one screen at a time: from the details to the list, and from there to the menu.
    Tap("CharacterSetting/Back");
    EXPECT_TRUE(Visible("SelectCharacter"));
    Tap("SelectCharacter/Back");
    EXPECT_FALSE(Visible("SelectCharacter"));
    EXPECT_TRUE(Visible("Menu/Routes"));
}

TEST_F(NewCharacterTest, TheDetailsShowAttributesTheSpellAndOneToThreeStyles) {
    LogIn();
    const std::string d = "CharacterSetting/";
    const struct {
        int index;
        bool style1, style2;
    } cases[] = {{0, false, false}, {1, true, false}, {2, true, true}};
    // The same screen is filled again for each character, so parts shown for one must be hidden
    // for the next. Index 2 comes last on purpose: the checks after the loop read its values.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        main->characterSettingController->Init(c.index);
        Frames(0.05);
        for (int portrait = 1; portrait <= 3; ++portrait)
            EXPECT_EQ(Visible(d + "Portraits/" + std::to_string(portrait)), portrait == c.index + 1);
        EXPECT_EQ(Visible(d + "Style1/Title"), c.style1);
        EXPECT_EQ(Visible(d + "Style1/Background"), c.style1);
        EXPECT_EQ(Visible(d + "Style2/Mana"), c.style2);
        EXPECT_EQ(Visible(d + "Style2/LevelTitle"), c.style2);
        // an empty block shows no dangling captions either
        EXPECT_EQ(Visible(d + "Style2/Background/Caption"), c.style2);
        EXPECT_EQ(Visible(d + "Style1/Background/ManaTitle"), c.style1);
        EXPECT_TRUE(Visible(d + "Go"));
    }
    // 阿明: body 30 of a full bar of 40; the spell at the character's level; the third style.
    EXPECT_EQ(Text(d + "Attributes/Body/Value"), "30");
    // The bar is a share of its full value: 30 / 40 = 0.75.
    EXPECT_FLOAT_EQ(*Find(d + "Attributes/Body/Bar")->Fill(), 0.75f);
    EXPECT_EQ(Text(d + "Spell/Title"), "金鐘罩");
    EXPECT_EQ(Text(d + "Spell/Level"), "3");
    EXPECT_EQ(Text(d + "Spell/Description"), "減少14%傷害");
    EXPECT_EQ(Text(d + "Strike/Title"), "詠春拳");
    EXPECT_EQ(Text(d + "Style2/Title"), "太極劍");
    EXPECT_EQ(Text(d + "Style2/Mana"), "30");
}

// The slot search starts at currentSaveIndex and skips taken slots; a gap
// below it is never reused and only the normal save's key counts.
TEST_F(NewCharacterTest, ANewCareerTakesTheNextFreeSlotAndStartsFromTheDatasetValues) {
    StoreSave(0, R"({"name":"a"})");
    StoreSave(2, R"({"name":"c"})");
    StoreSave(3, R"({"name":"d"})", true);
    // The search starts at slot 2, which is taken, and goes on to 3. That slot holds only an
    // endless save, so it counts as free; slot 1 is free too but lies below the start.
    Prefs().SetInt("currentSaveIndex", 2);
    LogIn();
    Tap("Menu/Routes/NewCharacter");
    Tap("SelectCharacter/ListFrame/Scroll/List/character_2/Open");
    Tap("CharacterSetting/Go");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0].player.saveIndex(), 3);
    EXPECT_FALSE(started[0].endless);
    EXPECT_EQ(Prefs().GetInt("currentSaveIndex"), 3);
    EXPECT_EQ(started[0].player.name(), "阿珍");
    EXPECT_FALSE(Visible("CharacterSetting"));
    EXPECT_FALSE(Visible("Menu"));
    EXPECT_TRUE(Visible("Game"));

    // Play changes the career's record, never the character's.
    started[0].player.SetCash(1);
    // This save takes slot 3, so the next career moves on to 4. Its cash is 10000 again, which
    // shows that the career works on a copy of the character.
    started[0].player.Save();
    main->EnterMainMenu();
    main->characterSettingController->Init(1);
    Tap("CharacterSetting/Go");
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[1].player.saveIndex(), 4);
    EXPECT_EQ(started[1].player.cash(), 10000);
}

TEST_F(NewCharacterTest, EndlessModeListsCareersFromDay1800AndContinuesThem) {
    StoreSave(0, R"({"name":"未完","day":"1799"})");
    StoreSave(1, R"({"name":"完成","day":"1800"})");
    // Slot 2 has both a normal and an endless save but is listed once.
    StoreSave(2, R"({"name":"無限","day":"1800"})");
    StoreSave(2, R"({"name":"無限","day":"2100"})", true);
    Prefs().SetInt("currentSaveIndex", 2);
    LogIn();
    Tap("Menu/Routes/Endless");
    const std::string list = "EndlessMode/ListFrame/Scroll/List";
    ASSERT_EQ(Find(list)->children().size(), 2u);
    // The list counts from one: slot 1 is shown as (2).
    EXPECT_EQ(Text(list + "/slot1/Name"), "(2)完成");
    EXPECT_EQ(Text(list + "/slot2/Name"), "(3)無限");
    Tap(list + "/slot1/Open");
    EXPECT_EQ(Text("EndlessMode/SkillInfo/Selected/Name"), "(2)完成");
    Tap("EndlessMode/Go");
    ASSERT_EQ(started.size(), 1u);
    EXPECT_TRUE(started[0].endless);
    EXPECT_TRUE(started[0].player.endless());
    // Slot 1 has no endless save yet, so its normal save at day 1800 is turned into one and starts
    // on the following day.
    EXPECT_EQ(started[0].player.day(), 1801);
    EXPECT_EQ(started[0].player.maxDay, 99999);
    EXPECT_EQ(started[0].player.saveIndex(), 1);

    main->EnterMainMenu();
    Tap("Menu/Routes/Endless");
    Tap(list + "/slot2/Open");
    Tap("EndlessMode/Go");
    // An endless save already exists here, so play resumes on its stored day without adding one.
    EXPECT_EQ(started.back().player.day(), 2100);
}

TEST_F(NewCharacterTest, EndlessModeWithoutAFinishedCareerIsEmpty) {
    // Day 1799 is one short of the limit, so the list stays empty.
    StoreSave(0, R"({"name":"未完","day":"1799"})");
    LogIn();
    Tap("Menu/Routes/Endless");
    EXPECT_TRUE(Find("EndlessMode/ListFrame/Scroll/List")->children().empty());
    Tap("EndlessMode/Back");
    EXPECT_FALSE(Visible("EndlessMode"));
    EXPECT_EQ(audio->lastSound(), "btnBack");
}
