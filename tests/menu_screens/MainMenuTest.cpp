/*
 * Plays the main menu through from start-up to login, name entry, the four routes and the
 * settings, by tapping nodes of the real layouts. A test first calls StartMenu, then clears the
 * sponsor splash if it wants to tap what lies beneath, and then logs in. Results are read from
 * visible nodes, the current notice, the store and the fixture's counters. The login state is a
 * static of MainController, so it outlives a single controller.
 */
#include "engine/http/HttpClient.h"
#include "engine/ui/InputField.h"
#include "game/Controller/SettingController.h"
#include "menu_screens/MenuFixture.h"

using Tamarind::Controller::GameController;
using Tamarind::Controller::MainController;

class MainMenuTest : public MenuFixture {};

// Creation migrates before anything is loaded; the menu stays disabled behind
// the loading mask until the content load ends and enables it.
TEST_F(MainMenuTest, StartsInOrderMigrationThenLoadThenMenu) {
    // The old single-save key ends in the device id that the fixture sets. No currentSaveIndex is
    // stored, so the save lands in slot 0.
    Prefs().SetString("save_device42", R"({"name":"舊存檔","day":"9"})");
    auto http = std::make_shared<engine::HttpClient>(runtime);
    engine::HttpClient::SetCurrent(http);
    // The menu is left disabled here, so that only the end of the content load can enable it
    // through enableMainMenu.
    StartMenu(false);
    EXPECT_FALSE(Prefs().HasKey("save_device42"));
    EXPECT_TRUE(Prefs().HasKey("save_000"));
    EXPECT_FALSE(main->enabled());

    GameController controller;
    std::vector<std::string> order;
    // The callback can run many times during a load. Only the first sight of the mask is recorded,
    // and only while the list is empty, so a menu enabled too early would come first and fail the
    // comparison.
    controller.loading.changed = [&] {
        if (controller.loading.maskVisible && order.empty()) order.push_back("mask shown");
    };
    controller.enableMainMenu = [&] {
        order.push_back("menu enabled");
        main->OnEnable();
    };
    controller.StartInitGameData();
    // The loop is bounded, so a load that never finishes fails the assertion below instead of
    // hanging. Each turn lets the client work and then moves the driven clock by one frame.
    for (int i = 0; i < 600 && !controller.dataLoaded; ++i) {
        http->WaitForActivity(5);
        Frames(1.0 / 60);
    }
    ASSERT_TRUE(controller.dataLoaded);
    EXPECT_EQ(order, (std::vector<std::string>{"mask shown", "menu enabled"}));
    EXPECT_FALSE(controller.loading.maskVisible);
    EXPECT_TRUE(main->enabled());
    EXPECT_TRUE(Visible("Menu/Login"));
    EXPECT_FALSE(Visible("Menu/Routes"));
    engine::HttpClient::SetCurrent(nullptr);
}

TEST_F(MainMenuTest, LocalLoginOnANeverLinkedDeviceEntersTheMenuAtOnce) {
    StartMenu();
    // The sponsor splash covers the menu until it is touched, then fades out.
    EXPECT_TRUE(Visible("Sponsor"));
    Tap("Sponsor");
    Frames(0.5);
    EXPECT_FALSE(Visible("Sponsor"));

    Tap("Menu/Login/Local");
    EXPECT_TRUE(MainController::isLoggedIn);
    EXPECT_TRUE(Visible("Menu/Routes"));
    EXPECT_FALSE(Visible("Menu/Login"));
    EXPECT_EQ(main->profile.id(), "");
    EXPECT_EQ(audio->lastSound(), "btnOK2");

    // Back from a game the menu group shows directly.
    main->EnterMainMenu();
    // isLoggedIn is still set, so entering the menu again skips the login buttons.
    EXPECT_TRUE(Visible("Menu/Routes"));
    EXPECT_FALSE(Visible("Menu/Login"));
}

TEST_F(MainMenuTest, LocalLoginOnALinkedDeviceConvertsItOnTheThirdPress) {
    // This object is never handed to the menu. Its setters write to the current store, where the
    // controller's own profile finds the link, so they have to run before StartMenu.
    Tamarind::Data::Profile linked;
    linked.SetFacebookId("fb-1");
    linked.SetId("server-7");
    StoreSave(0, R"({"name":"雲端","day":"3"})");
    Prefs().SetFloat("musicVol", 0.2f);
    StartMenu();
    Tap("Sponsor");
    Frames(0.5);

    // The first two presses only warn and delete nothing. Each warning is closed before the next
    // press.
    for (int press = 1; press <= 2; ++press) {
        Tap("Menu/Login/Local");
        EXPECT_EQ(main->notice->current(), "confirmConvertLocal") << press;
        EXPECT_EQ(Text("Menu/Notice/Text"), "再按本機遊戲會清除所有資料");
        EXPECT_FALSE(MainController::isLoggedIn);
        main->notice->Close();
    }
    Tap("Menu/Login/Local");
    EXPECT_EQ(audio->lastSound(), "btnPush");
    EXPECT_EQ(main->notice->current(), "convertLocal");
    // The wipe takes the saves, the settings and the account link together.
    EXPECT_FALSE(Prefs().HasKey("save_000"));
    EXPECT_FALSE(Prefs().HasKey("musicVol"));
    EXPECT_EQ(main->profile.facebookId(), "");
    EXPECT_EQ(reloads, 0);  // the datasets load again when the notice closes
    // Moves the clock just past the notice's lifetime. Its closing is what triggers the reload and
    // the login.
    Frames(Tamarind::Controller::MenuNotice::kSeconds + 0.1);
    EXPECT_EQ(reloads, 1);
    EXPECT_TRUE(MainController::isLoggedIn);
    EXPECT_TRUE(Visible("Menu/Routes"));

    // Now a local device: the next local login just enters.
    main->EnterMainMenu();
    // The flag is static and would keep the login buttons away, so it is cleared by hand before
    // Init.
    MainController::isLoggedIn = false;
    main->Init();
    Tap("Menu/Login/Local");
    EXPECT_TRUE(MainController::isLoggedIn);
    // A second conversion would have raised the count to 2.
    EXPECT_EQ(reloads, 1);
}

TEST_F(MainMenuTest, WithoutASocialLoginProviderTheLoginFailsBackToTheButtons) {
    StartMenu();
    Tap("Sponsor");
    Frames(0.5);
    Tap("Menu/Login/Facebook");
    EXPECT_EQ(main->notice->current(), "facebookLoginFail");
    // The splash stays up for as long as the notice does; the buttons return only after it has
    // closed.
    EXPECT_TRUE(Visible("Menu/LoadingSplash"));
    Frames(Tamarind::Controller::MenuNotice::kSeconds + 0.1);
    EXPECT_TRUE(Visible("Menu/Login"));
    EXPECT_FALSE(Visible("Menu/LoadingSplash"));
    EXPECT_FALSE(MainController::isLoggedIn);
}

TEST_F(MainMenuTest, ANameThatCannotBeSentStillEntersTheMenuWithAnEmptyName) {
    StartMenu();
    Tap("Sponsor");
    Frames(0.5);
    // With no provider or server to lead to the name entry, the test opens that panel itself.
    Find("Menu/Login")->Hide();
    Find("Menu/Profile")->Show();
    dynamic_cast<engine::ui::InputField*>(Find("Menu/Profile/NameInput"))->SetText("陳大文");
    Tap("Menu/Profile/Submit");
    EXPECT_EQ(main->notice->current(), "noNetwork");
    EXPECT_EQ(Text("Menu/Notice/Text"), "未能連線");
    EXPECT_TRUE(Visible("Menu/Routes"));
    EXPECT_FALSE(Visible("Menu/Profile"));
    // Nothing follows the prefix: the typed name was not kept, because it could not be sent.
    EXPECT_EQ(Text("Menu/ProfileName"), "ID: ");
    EXPECT_TRUE(MainController::isLoggedIn);
}

// Every route waits for the push download, behind the loading mask, then opens its screen.
TEST_F(MainMenuTest, EachRouteOpensItsScreen) {
    StartMenu();
    Tap("Sponsor");
    Frames(0.5);
    Tap("Menu/Login/Local");
    const struct {
        const char* button;
        const char* screen;
    } routes[] = {{"Menu/Routes/Continue", "StartGame"},
                  {"Menu/Routes/NewCharacter", "SelectCharacter"},
                  {"Menu/Routes/Characters", "CharacterSetting"},
                  {"Menu/Routes/Endless", "EndlessMode"}};
    for (const auto& route : routes) {
        main->EnterMainMenu();
        // Tap fails on a covered button, so a screen opened by an earlier turn must not lie over
        // the menu.
        Find("StartGame")->Hide();
        Find("EndlessMode")->Hide();
        Tap(route.button);
        EXPECT_TRUE(Visible(route.screen)) << route.button;
        EXPECT_FALSE(Visible("LoadingMask")) << route.button;
    }
    EXPECT_EQ(Text("CharacterSetting/Name"), "阿強");  // the details route shows the first character
}

TEST_F(MainMenuTest, TheLogViewerShowsFromTheEleventhOpeningOfTheSettings) {
    StartMenu();
    // Both values of the argument are used, so either way of opening the settings counts towards
    // the eleven.
    for (int opening = 1; opening <= 10; ++opening) {
        main->StartSetting(opening % 2 == 0);
        main->settingController->Back();
    }
    EXPECT_FALSE(Visible("Reporter"));
    engine::Log::Error("a [ff0000]coloured[-] failure");
    main->StartSetting(false);
    Frames(0.05);
    EXPECT_TRUE(Visible("Reporter"));
    // Newest first; log text is shown as written, never read as colour codes.
    const std::string text = Text("Reporter/Scroll/Text");
    // rfind with position 0 can match only at the start, which makes this a prefix test. The
    // opening bracket is swapped for its full-width form, so "[ff0000]" is no longer a colour
    // code; the closing one stays.
    EXPECT_EQ(text.rfind("a ［ff0000]coloured［-] failure", 0), 0u) << text;
    main->settingController->Back();
    main->StartSetting(false);
    EXPECT_TRUE(Visible("Reporter"));
}
