/*
 * Drives the settings window over the menu and over a running game: the volume and notice-speed
 * bars, deleting a save, and leaving a game. Tests fill the preference store, start the menu and
 * open the window through OpenSettings, whose flag decides whether the delete or the exit button
 * is offered. Results are read from the store, the audio object and the notice helper, and notices
 * are closed between presses so that the next one is judged on its own.
 */
#include "game/Controller/SettingController.h"
#include "menu_screens/MenuFixture.h"

using Tamarind::Controller::MainController;

class SettingsTest : public MenuFixture {
protected:
    // Opens the window through the controller instead of a menu button, so one helper serves both
    // the menu and a running game.
    void OpenSettings(bool inGame = false) {
        Find("Sponsor")->Hide();
        main->StartSetting(inGame);
        Frames(0.05);
    }
    // The path must name a widget that has a fill, such as a Bar, since the result is dereferenced
    // unchecked.
    float Fill(const std::string& path) { return *Find(path)->Fill(); }
};

TEST_F(SettingsTest, SlidersStartFromTheStoreOrTheDefaultsAndStoreEveryChange) {
    // Only the sound volume is stored; the 0.7 for music and 0.3 for notice speed below are
    // therefore the defaults.
    Prefs().SetFloat("soundVol", 0.4f);
    Prefs().SetInt("gamedata_version", 23);
    StartMenu();
    OpenSettings();
    EXPECT_FLOAT_EQ(Fill("Setting/Window/Music/Bar"), 0.7f);
    EXPECT_FLOAT_EQ(Fill("Setting/Window/Sound/Bar"), 0.4f);
    EXPECT_FLOAT_EQ(Fill("Setting/Window/NoticeSpeed/Bar"), 0.3f);
    EXPECT_EQ(Text("Setting/Window/Uid"), "device42");
    EXPECT_EQ(Text("Setting/Window/Version"), Tamarind::Data::Player::applicationVersion + "d23");

    // A value no bar can hold, so the check below fails if the callback is never called.
    float noticeSpeed = -1;
    main->dayCycle.setNoticeSpeed = [&](float speed) { noticeSpeed = speed; };
    Tap("Setting/Window/Music/Less");
    Tap("Setting/Window/Sound/More");
    Tap("Setting/Window/NoticeSpeed/More");
    EXPECT_FLOAT_EQ(Prefs().GetFloat("musicVol"), 0.6f);
    EXPECT_FLOAT_EQ(audio->MusicVolume(), 0.6f);
    EXPECT_FLOAT_EQ(Prefs().GetFloat("soundVol"), 0.5f);
    EXPECT_FLOAT_EQ(audio->SoundVolume(), 0.5f);
    EXPECT_FLOAT_EQ(Prefs().GetFloat("noticeSpeed"), 0.4f);
    EXPECT_FLOAT_EQ(noticeSpeed, 0.4f);
    // From 0.6, four steps of 0.1 reach 1.0; the other eight must not go beyond it.
    for (int i = 0; i < 12; ++i) Tap("Setting/Window/Music/More");
    EXPECT_FLOAT_EQ(Prefs().GetFloat("musicVol"), 1.0f);

    Tap("Setting/Window/Close");
    EXPECT_FALSE(Visible("Setting"));
    EXPECT_EQ(audio->lastSound(), "btnBack");
}

TEST_F(SettingsTest, DeletingTheNewestSaveTakesTwoConfirmationsAndKeepsTheRest) {
    StoreSave(1, R"({"name":"一","day":"5"})");
    // The second store leaves day 5 as the previous save, so the slot has a normal save, a
    // previous one and an endless one to tell apart.
    StoreSave(1, R"({"name":"一","day":"6"})");
    StoreSave(1, R"({"name":"一","day":"1900"})", true);
    StoreSave(0, R"({"name":"零"})");
    Prefs().SetInt("currentSaveIndex", 1);
    StartMenu();
    OpenSettings();
    EXPECT_TRUE(Visible("Setting/Window/Delete"));
    EXPECT_FALSE(Visible("Setting/Window/ExitGame"));
    // The first two presses only ask; the save must survive both.
    for (int press = 1; press <= 2; ++press) {
        Tap("Setting/Window/Delete");
        EXPECT_EQ(main->settingController->noticeHelper->current(), "confirmDeletePlayerSave") << press;
        EXPECT_TRUE(Prefs().HasKey("save_001"));
        main->settingController->noticeHelper->Close();
    }
    // Reopening the screen starts the count again.
    Tap("Setting/Window/Close");
    OpenSettings();
    Tap("Setting/Window/Delete");
    main->settingController->noticeHelper->Close();
    Tap("Setting/Window/Delete");
    main->settingController->noticeHelper->Close();
    EXPECT_TRUE(Prefs().HasKey("save_001"));
    // Third press since reopening and fifth in all: a count carried over from before would have
    // deleted the save earlier.
    Tap("Setting/Window/Delete");
    EXPECT_EQ(audio->lastSound(), "btnTurnPlayer");
    EXPECT_EQ(main->settingController->noticeHelper->current(), "deletedPlayerSave");
    // The previous save goes too, so the deleted career cannot be offered back from it.
    for (const char* gone : {"save_001", "save_001_prev1"}) EXPECT_FALSE(Prefs().HasKey(gone)) << gone;
    for (const char* kept : {"save_001_endless", "save_000"}) EXPECT_TRUE(Prefs().HasKey(kept)) << kept;
    // The index still points at slot 1, which now holds only its endless save; the presses below
    // therefore find no normal save.
    EXPECT_EQ(Prefs().GetInt("currentSaveIndex"), 1);
    main->settingController->noticeHelper->Close();

    // No normal save in the newest slot: however often it is pressed.
    for (int press = 1; press <= 4; ++press) {
        Tap("Setting/Window/Delete");
        EXPECT_EQ(main->settingController->noticeHelper->current(), "noPlayerSaveFound");
        EXPECT_EQ(audio->lastSound(), "btnOK");
        main->settingController->noticeHelper->Close();
    }
    EXPECT_TRUE(Prefs().HasKey("save_001_endless"));
}

TEST_F(SettingsTest, InAGameTheExitButtonLeavesForTheMenuWithoutSaving) {
    StoreSave(0, R"({"name":"零","day":"4"})");
    const std::string stored = Prefs().GetString("save_000");
    StartMenu();
    Find("Sponsor")->Hide();
    Tap("Menu/Login/Local");
    main->StartGame(Tamarind::Data::Player::FromSlot(0), false);
    EXPECT_TRUE(Visible("Game"));
    OpenSettings(true);
    EXPECT_FALSE(Visible("Setting/Window/Delete"));
    Tap("Setting/Window/ExitGame");
    EXPECT_EQ(exits, 1);
    EXPECT_EQ(main->player, nullptr);
    EXPECT_FALSE(Visible("Setting"));
    EXPECT_FALSE(Visible("Game"));
    EXPECT_TRUE(Visible("Menu/Routes"));
    EXPECT_EQ(Prefs().GetString("save_000"), stored);

    // Closing in a game only closes.
    main->StartGame(Tamarind::Data::Player::FromSlot(0), false);
    OpenSettings(true);
    Tap("Setting/Window/Close");
    // Still the one exit from the first half, so closing added none.
    EXPECT_EQ(exits, 1);
    EXPECT_TRUE(Visible("Game"));
}
