#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/Runtime.h"
#include "engine/runtime/Task.h"
#include "game/Controller/MenuNotice.h"
#include "game/Controller/MenuServer.h"
#include "game/Controller/SocialLogin.h"
#include "game/Data/Player.h"
#include "game/Data/Profile.h"

namespace engine::ui {
class InputField;
class Label;
class Node;
}  // namespace engine::ui

namespace Tamarind::Controller {

class CharacterSettingController;
class EndlessModeController;
class SelectCharacterController;
class SettingController;
class StartGameController;

// The menu controller: the main menu and its login states, the switches
// between the menu, its screens and the game, and the process-wide values
// every part of the game reads.
class MainController {
public:
    static inline bool isLoggedIn = false;
    // Result of the last exchange with the game server.
    static inline bool isConnected = false;
    // Seconds; every HTTP request's time-out. 5 until the configuration is loaded.
    static inline int connectionTimeout = 5;
    // The last failed JSON read (nothing reads it back; kept for diagnosis).
    static inline std::string exceptionMessage;
    // The platform's unique identifier of this device; set by the app.
    static inline std::string deviceUniqueIdentifier;

    // What the menu needs of the day cycle; the app fills these in.
    struct DayCycle {
        // GameController::Init(player, endless): the game panel takes over.
        std::function<void(Data::Player player, bool endless)> init;
        // GameController::ExitGame: stops the day's tasks and music.
        std::function<void()> exitGame;
        // GameController::InitGameData again (the cached datasets are gone).
        std::function<void()> reloadGameData;
        // Clears the day cycle's current player.
        std::function<void()> clearPlayer;
        // NoticeHelper::speedRatio of the game's notices.
        std::function<void(float)> setNoticeSpeed;
    };

    // Creation: reads the profile and migrates old preference keys. (The
    // video-ad service belongs to the ads work; this platform has none.)
    MainController();
    ~MainController();
    MainController(const MainController&) = delete;
    MainController& operator=(const MainController&) = delete;

    // The layouts of the menu's screens, back to front: the settings over the
    // other screens and the log viewer (they open inside a game too), the
    // overlays on top. The
    // game's own screen goes under all of them.
    static const std::vector<std::string>& ScreenLayouts();

    // Finds the screens under `scene` (the stage's root) by their names and
    // wires their buttons. The menu starts disabled.
    void Attach(engine::ui::Node& scene);

    // The end of a dataset load enables the menu: the player is cleared; the
    // first enabling enters the main menu.
    void OnEnable();
    bool enabled() const { return enabled_; }

    void EnterMainMenu();
    void Init();
    void InitCallback();
    void OnHideGame(bool isGameShown);
    void LoginWithFacebook();
    void AuthCallback();
    void LoginLocally();
    void OnProfileSubmit();
    void StartNewGame();
    void SelectCharacter();
    void CharacterSetting();
    void OpenEndlessMode();
    void StartSetting(bool inGame);
    void OnSponsorClick();

    // The game-server steps, through `server`.
    engine::Task<> DownloadPush();
    void Upload(const std::string& playerpref);

    // Moves saves of older versions to the current keys (run by creation).
    static void UpdatePlayerPrefs();

    // Starts the day cycle with `player` (hides the menu's screens, shows the game).
    void StartGame(Data::Player player, bool endless);
    // Leaves the running game for the menu without saving.
    void LeaveGame();

    Data::Profile profile;
    std::shared_ptr<Data::Player> player;
    int reporterCount = 0;
    int confirmConvertClickCount = 0;
    // Deployment settings of the ad services.
    std::string gameId;
    std::string appId;

    DayCycle dayCycle;
    std::unique_ptr<MenuServer> server;
    // The social-login provider; none on this platform yet.
    std::unique_ptr<SocialLogin> socialLogin;
    // The mobile-ads SDK, initialised on every entry to the menu when the platform has one.
    std::function<void(const std::string& appId)> initMobileAds;
    // The game's time scale (OnHideGame); set by the app.
    std::function<void(double)> setTimeScale;

    // Screens and overlays (null until attached, or when a layout is missing).
    engine::ui::Node* objMenuPanel = nullptr;
    engine::ui::Node* objGamePanel = nullptr;
    engine::ui::Node* objSelectCharacterPanel = nullptr;
    engine::ui::Node* objCharacterSettingPanel = nullptr;
    engine::ui::Node* objSettingPanel = nullptr;
    engine::ui::Node* loadingMask = nullptr;
    engine::ui::Node* mask = nullptr;
    engine::ui::Node* objLoadingSplash = nullptr;
    engine::ui::Node* sponsor = nullptr;
    engine::ui::Node* reporter = nullptr;
    engine::ui::Node* btnGroupLogin = nullptr;
    engine::ui::Node* btnGroupProfile = nullptr;
    engine::ui::Node* btnGroupMenu = nullptr;
    engine::ui::InputField* profileNameInput = nullptr;
    engine::ui::Label* profileName = nullptr;
    engine::ui::Label* uploadCount = nullptr;
    engine::ui::Label* downloadCount = nullptr;

    std::unique_ptr<MenuNotice> notice;
    std::unique_ptr<SettingController> settingController;
    std::unique_ptr<StartGameController> startGameController;
    std::unique_ptr<SelectCharacterController> selectCharacterController;
    std::unique_ptr<CharacterSettingController> characterSettingController;
    std::unique_ptr<EndlessModeController> endlessModeController;

    // Shows a notice in the menu's notice area.
    void ShowNotice(const std::string& noticeId, std::function<void()> onClosed = {});
    static void PlaySound(const char* clip);

private:
    enum class Route { StartNewGame, SelectCharacter, CharacterSetting, OpenEndlessMode };
    engine::Task<> OpenRoute(Route route);
    engine::Task<> SetProfileFlow();
    engine::Task<> SetProfileNameFlow(std::string name);
    void ShowMenuGroup();
    void ShowLoginButtons();
    void FadeOutSponsor();

    std::weak_ptr<engine::Runtime> runtime_;
    bool enabled_ = false;
    bool enteredOnce_ = false;
};

}  // namespace Tamarind::Controller
