/*
 * Runs the main menu: it takes the user through login and profile naming, opens the other menu
 * screens and hands a chosen record to the day cycle through the dayCycle hooks. The constructor
 * first brings older saves to the current keys; Attach must then bind the scene before routes or
 * notices are used, and OnEnable enters the menu. The login paths meet in the isLoggedIn flag,
 * which decides whether login or route buttons show. Server calls run as coroutines owned by this
 * object, and LeaveGame leads from a game back to the menu.
 */
#include "game/Controller/MainController.h"

#include "engine/audio/Audio.h"
#include "engine/json/JsonParser.h"
#include "engine/log/Log.h"
#include "engine/log/LogViewer.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/text/Format.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/TweenGroup.h"
#include "game/Controller/CharacterSettingController.h"
#include "game/Controller/EndlessModeController.h"
#include "game/Controller/OfflineMenuServer.h"
#include "game/Controller/SelectCharacterController.h"
#include "game/Controller/SettingController.h"
#include "game/Controller/StartGameController.h"
#include "game/Data/SaveHistory.h"

namespace Tamarind::Controller {

using engine::Log;
using engine::ui::Button;
using engine::ui::Label;
using engine::ui::Node;

namespace {
// Accepts null, so the callers need not test panels that a scene leaves out.
void SetShown(Node* node, bool shown) {
    if (node) node->SetShown(shown);
}
// A missing root is passed over silently, a missing button is logged; either way the menu goes on
// without it.
void OnClick(Node* root, const char* path, std::function<void()> action) {
    if (!root) return;
    if (auto* button = root->FindAs<Button>(path))
        button->onClick = std::move(action);
    else
        Log::Error("Menu: no button \"{}\" under \"{}\"", path, root->name);
}
}  // namespace

// The save keys are brought up to date before Attach creates the controllers for the other
// screens. The runtime is held weakly, so this object does not keep it alive.
MainController::MainController()
    : server(std::make_unique<OfflineMenuServer>()), runtime_(engine::Runtime::CurrentShared()) {
    UpdatePlayerPrefs();
}

// The flows and delayed calls capture `this`, so they are stopped before the members go. If the
// runtime went first, there is nothing left to stop.
MainController::~MainController() {
    if (auto runtime = runtime_.lock()) runtime->StopAll(this);
}

// The order matters: a later layout lies over the earlier ones.
const std::vector<std::string>& MainController::ScreenLayouts() {
    // The log viewer stays under the settings, so it never covers their buttons.
    static const std::vector<std::string> names{
        "menu",     "menu_slots",    "menu_endless", "menu_characters", "menu_character",
        "menu_log", "menu_settings", "menu_loading", "menu_sponsor"};
    return names;
}

void MainController::PlaySound(const char* clip) {
    engine::Audio::Current().PlaySound(clip);
}

// The pointers are borrowed from the scene and not owned, so the scene must outlive their use.
// Parts that are not found stay null.
void MainController::Attach(Node& scene) {
    objMenuPanel = scene.Find("Menu");
    objGamePanel = scene.Find("Game");
    objSelectCharacterPanel = scene.Find("SelectCharacter");
    objCharacterSettingPanel = scene.Find("CharacterSetting");
    objSettingPanel = scene.Find("Setting");
    loadingMask = scene.Find("LoadingMask");
    sponsor = scene.Find("Sponsor");
    reporter = scene.Find("Reporter");
    if (objMenuPanel) {
        mask = objMenuPanel->Find("Mask");
        objLoadingSplash = objMenuPanel->Find("LoadingSplash");
        btnGroupLogin = objMenuPanel->Find("Login");
        btnGroupProfile = objMenuPanel->Find("Profile");
        btnGroupMenu = objMenuPanel->Find("Routes");
        profileNameInput = objMenuPanel->FindAs<engine::ui::InputField>("Profile/NameInput");
        profileName = objMenuPanel->FindAs<Label>("ProfileName");
        uploadCount = objMenuPanel->FindAs<Label>("UploadCount");
        downloadCount = objMenuPanel->FindAs<Label>("DownloadCount");
        // The notice is created in both branches, so ShowNotice can use it unchecked once Attach
        // has run.
        notice = std::make_unique<MenuNotice>(objMenuPanel->Find("Notice"));
        OnClick(objMenuPanel, "Login/Facebook", [this] { LoginWithFacebook(); });
        OnClick(objMenuPanel, "Login/Local", [this] { LoginLocally(); });
        OnClick(objMenuPanel, "Profile/Submit", [this] { OnProfileSubmit(); });
        OnClick(objMenuPanel, "Routes/Continue", [this] { StartNewGame(); });
        OnClick(objMenuPanel, "Routes/NewCharacter", [this] { SelectCharacter(); });
        OnClick(objMenuPanel, "Routes/Characters", [this] { CharacterSetting(); });
        OnClick(objMenuPanel, "Routes/Endless", [this] { OpenEndlessMode(); });
        OnClick(objMenuPanel, "Routes/Settings", [this] { StartSetting(false); });
    } else {
        Log::Error("Menu: the scene has no \"Menu\" panel (assets/layouts/menu.json)");
        notice = std::make_unique<MenuNotice>(nullptr);
    }
    if (sponsor) {
        sponsor->Show();
        if (auto* button = dynamic_cast<Button*>(sponsor)) button->onClick = [this] { OnSponsorClick(); };
    }
    if (reporter) {
        reporter->Hide();
        auto* scroll = reporter->FindAs<engine::ui::ScrollView>("Scroll");
        auto* text = reporter->FindAs<Label>("Scroll/Text");
        if (scroll && text) reporter->AddComponent<engine::LogViewer>(*scroll, *text);
        OnClick(reporter, "Close", [this] { reporter->Hide(); });
    }
    // The five controllers are created together, even when their panels are missing. OpenRoute
    // relies on this: it tests only startGameController before using the others.
    settingController = std::make_unique<SettingController>(*this, objSettingPanel);
    startGameController = std::make_unique<StartGameController>(*this, scene.Find("StartGame"));
    endlessModeController = std::make_unique<EndlessModeController>(*this, scene.Find("EndlessMode"));
    selectCharacterController = std::make_unique<SelectCharacterController>(*this, objSelectCharacterPanel);
    characterSettingController =
        std::make_unique<CharacterSettingController>(*this, objCharacterSettingPanel);
}

// Each enabling drops the player, here and in the day cycle, but only the first enters the menu;
// after a game LeaveGame does that itself.
void MainController::OnEnable() {
    enabled_ = true;
    player.reset();
    if (dayCycle.clearPlayer) dayCycle.clearPlayer();
    if (!enteredOnce_) {
        enteredOnce_ = true;
        EnterMainMenu();
    }
}

// A provider that is already initialised is just activated, leaving the login buttons from Init.
// One that is not runs InitCallback when done, which may log in without a press. Once logged in,
// this whole step is skipped.
void MainController::EnterMainMenu() {
    Init();
    if (!isLoggedIn) {
        if (socialLogin && socialLogin->IsInitialized())
            socialLogin->ActivateApp();
        else if (socialLogin)
            socialLogin->Init([this] { InitCallback(); }, [this](bool shown) { OnHideGame(shown); });
        else
            InitCallback();  // no provider on this platform: as a failed initialisation
    }
    if (initMobileAds) initMobileAds(appId);
}

void MainController::Init() {
    SetShown(objMenuPanel, true);
    SetShown(objGamePanel, false);
    SetShown(objSelectCharacterPanel, false);
    SetShown(objCharacterSettingPanel, false);
    SetShown(objSettingPanel, false);
    SetShown(objLoadingSplash, false);
    // Exactly one of the two groups shows, by the login state. After a game isLoggedIn is set, so
    // the routes appear at once.
    SetShown(btnGroupLogin, !isLoggedIn);
    SetShown(btnGroupMenu, isLoggedIn);
    SetShown(mask, false);
    if (startGameController) startGameController->Hide();
    if (endlessModeController) endlessModeController->Hide();
}

void MainController::InitCallback() {
    if (socialLogin && socialLogin->IsInitialized()) {
        socialLogin->ActivateApp();
        // A stored profile id means an earlier login, so it is repeated without waiting for the
        // button.
        if (!profile.id().empty()) return LoginWithFacebook();
    } else {
        Log::Error("[Facebook] Failed to Initialize the Facebook SDK");
    }
    ShowLoginButtons();
}

void MainController::OnHideGame(bool isGameShown) {
    // Hiding the game sets the time scale to zero, and showing it again restores normal speed.
    if (setTimeScale) setTimeScale(isGameShown ? 1.0 : 0.0);
}

void MainController::ShowLoginButtons() {
    SetShown(btnGroupLogin, true);
    SetShown(objLoadingSplash, false);
}

void MainController::LoginWithFacebook() {
    SetShown(btnGroupLogin, false);
    SetShown(objLoadingSplash, true);
    PlaySound("btnOK2");
    // With no provider AuthCallback sees no login and shows the failure notice, so the splash does
    // not stay up for good.
    if (!socialLogin) return AuthCallback();
    socialLogin->LogInWithReadPermissions({"public_profile", "email"}, [this] { AuthCallback(); });
}

void MainController::AuthCallback() {
    if (!socialLogin || !socialLogin->IsLoggedIn()) {
        Log::Info("[Facebook] User cancelled login");
        // The login buttons return only when the notice is closed; that callback also takes down
        // the splash.
        ShowNotice("facebookLoginFail", [this] { ShowLoginButtons(); });
        return;
    }
    const std::string userId = socialLogin->AccessTokenUserId();
    Log::Info("[Facebook] access token: " + userId);
    profile.SetFacebookId(userId);
    // The query only adds the email. An error is logged and the profile flow starts all the same,
    // so login does not depend on the answer.
    socialLogin->GraphGet("/me?fields=id,email",
                          [this](const std::string& error, engine::json::NodePtr result) {
                              if (!error.empty()) Log::Error("[Facebook] graph API error: " + error);
                              if (result && result->IsObject()) {
                                  // Get answers a placeholder for a missing member: only a present one
                                  // counts.
                                  auto email = result->Get("email");
                                  // A member that is present but holds an object or array stores
                                  // an empty email.
                                  if (email && !email->IsAbsent())
                                      profile.SetEmail(email->IsLeaf() ? email->Value() : "");
                              }
                              if (auto runtime = runtime_.lock()) runtime->Start(this, SetProfileFlow());
                          });
}

// Turns the server's answer into the next screen. A named profile goes to the menu, and a new one
// to the name input, where OnProfileSubmit takes over. Without a profile the login buttons wait
// for the notice to close; after a network error they return at once.
engine::Task<> MainController::SetProfileFlow() {
    switch (co_await server->SetProfile(profile)) {
        case MenuServer::ProfileOutcome::Named:
            SetShown(btnGroupLogin, false);
            ShowMenuGroup();
            break;
        case MenuServer::ProfileOutcome::NewProfile:
            SetShown(btnGroupLogin, false);
            SetShown(btnGroupProfile, true);
            SetShown(objLoadingSplash, false);
            break;
        case MenuServer::ProfileOutcome::NoProfile:
            ShowNotice("facebookLoginFail", [this] { ShowLoginButtons(); });
            SetShown(objLoadingSplash, false);
            break;
        case MenuServer::ProfileOutcome::NetworkError:
            ShowNotice("noNetwork");
            ShowLoginButtons();
            break;
    }
}

// Common end of the provider login, reached with a known name or after naming. Raising isLoggedIn
// makes later visits to the menu skip the login.
void MainController::ShowMenuGroup() {
    SetShown(btnGroupMenu, true);
    SetShown(objLoadingSplash, false);
    isLoggedIn = true;
    if (profileName) profileName->SetText("ID: " + profile.name());
    Log::Info("[Profile] Current Save Index: {}", profile.currentSaveIndex());
}

void MainController::OnProfileSubmit() {
    PlaySound("btnOK2");
    SetShown(btnGroupProfile, false);
    SetShown(objLoadingSplash, true);
    // The server decides whether a name is acceptable: the text goes as typed.
    const std::string name = profileNameInput ? profileNameInput->text() : std::string();
    if (auto runtime = runtime_.lock()) runtime->Start(this, SetProfileNameFlow(name));
}

// The name is taken by value because the coroutine goes on after the caller's string is gone.
engine::Task<> MainController::SetProfileNameFlow(std::string name) {
    const auto outcome = co_await server->SetProfileName(profile, name);
    // A refused name brings the input back, so another can be submitted.
    if (outcome == MenuServer::NameOutcome::Exists || outcome == MenuServer::NameOutcome::Invalid) {
        SetShown(btnGroupProfile, true);
        SetShown(objLoadingSplash, false);
        ShowNotice(outcome == MenuServer::NameOutcome::Exists ? "profileNameAlreadyExist"
                                                              : "profileNameInvalid");
        co_return;
    }
    // A network error does not hold the user at the naming step: the notice shows and the menu
    // opens behind it.
    if (outcome == MenuServer::NameOutcome::NetworkError) ShowNotice("noNetwork");
    ShowMenuGroup();
}

void MainController::LoginLocally() {
    PlaySound("btnOK2");
    // No provider id on the device means there is nothing to convert, so the menu opens without
    // any server call.
    if (profile.facebookId().empty()) {
        SetShown(btnGroupLogin, false);
        SetShown(btnGroupMenu, true);
        isLoggedIn = true;
        return;
    }
    // Converting erases data and needs three presses. Counting from zero, the first two show the
    // confirmation and raise the count to 1 and 2; the third finds 2 > 1 and goes ahead.
    if (confirmConvertClickCount > 1) {
        auto& prefs = engine::PreferenceStore::Current();
        // This empties the whole preference store, saves included, so a blank profile is put in
        // its place and saved.
        prefs.DeleteAll();
        prefs.Flush();
        profile = Data::Profile();
        profile.Save();
        Log::Info("[Profile] This device is local again: the preference store was cleared");
        PlaySound("btnPush");
        // The game data is reloaded when the notice closes, before the menu appears, so no route
        // opens on data from before the erasure.
        ShowNotice("convertLocal", [this] {
            if (dayCycle.reloadGameData) dayCycle.reloadGameData();
            SetShown(btnGroupLogin, false);
            SetShown(btnGroupMenu, true);
            isLoggedIn = true;
        });
        return;
    }
    ShowNotice("confirmConvertLocal");
    ++confirmConvertClickCount;
}

void MainController::StartNewGame() {
    if (auto runtime = runtime_.lock()) runtime->Start(this, OpenRoute(Route::StartNewGame));
}
void MainController::SelectCharacter() {
    if (auto runtime = runtime_.lock()) runtime->Start(this, OpenRoute(Route::SelectCharacter));
}
void MainController::CharacterSetting() {
    if (auto runtime = runtime_.lock()) runtime->Start(this, OpenRoute(Route::CharacterSetting));
}
void MainController::OpenEndlessMode() {
    if (auto runtime = runtime_.lock()) runtime->Start(this, OpenRoute(Route::OpenEndlessMode));
}

// Common path of the four route buttons. The download is awaited before the screen's Init, so the
// screen starts after the server step, and the loading mask stays up through both.
engine::Task<> MainController::OpenRoute(Route route) {
    if (!startGameController) co_return;  // not attached to a scene
    PlaySound("btnOK2");
    SetShown(loadingMask, true);
    co_await DownloadPush();
    switch (route) {
        case Route::StartNewGame:
            startGameController->Init();
            break;
        case Route::SelectCharacter:
            selectCharacterController->Init();
            break;
        case Route::CharacterSetting:
            characterSettingController->Init(0);
            break;
        case Route::OpenEndlessMode:
            endlessModeController->Init();
            break;
    }
    SetShown(loadingMask, false);
}

engine::Task<> MainController::DownloadPush() {
    co_await server->DownloadPush();
}

void MainController::Upload(const std::string& playerpref) {
    if (playerpref.empty()) return;
    server->Upload(playerpref);
}

void MainController::StartSetting(bool inGame) {
    if (!settingController) return;  // not attached to a scene
    ++reporterCount;
    // The log viewer is hidden behind repetition: counting from zero, the eleventh opening of the
    // settings shows it.
    if (reporterCount > 10) SetShown(reporter, true);
    settingController->StartSetting(inGame);
}

void MainController::OnSponsorClick() {
    FadeOutSponsor();
}

// The sponsor node is hidden when its fade has run its full time; without a "fadeOut" tween it
// goes at once.
void MainController::FadeOutSponsor() {
    if (!sponsor) return;
    auto* fade = sponsor->FindTween("fadeOut");
    if (!fade) {
        sponsor->Hide();
        return;
    }
    fade->PlayForward();
    if (auto runtime = runtime_.lock()) runtime->After(this, fade->TotalTime(), [this] { sponsor->Hide(); });
}

void MainController::ShowNotice(const std::string& noticeId, std::function<void()> onClosed) {
    // Needs Attach to have run, since the notice is created there.
    notice->Show(noticeId, std::move(onClosed));
}

void MainController::StartGame(Data::Player newPlayer, bool endless) {
    // The menu's own player is made from newPlayer before the record is moved into the day cycle;
    // after the move it must not be read.
    player = std::make_shared<Data::Player>(newPlayer);
    SetShown(objMenuPanel, false);
    SetShown(objSelectCharacterPanel, false);
    SetShown(objCharacterSettingPanel, false);
    SetShown(objGamePanel, true);
    if (dayCycle.init)
        dayCycle.init(std::move(newPlayer), endless);
    else
        Log::Error("Menu: the day cycle is not connected; the game cannot start");
}

// The day cycle ends its game before its player is cleared. isLoggedIn is raised before
// EnterMainMenu, so a return from a game lands on the routes, whichever way the game was started.
void MainController::LeaveGame() {
    SetShown(loadingMask, false);
    player.reset();
    if (dayCycle.exitGame) dayCycle.exitGame();
    if (dayCycle.clearPlayer) dayCycle.clearPlayer();
    isLoggedIn = true;
    EnterMainMenu();
}

namespace {
// Stores with a lower gamedata_version have their slot saves converted; a missing version reads as
// 0 and is converted too.
constexpr int kCurrentKeysSinceVersion = 20;

// Slot 3 gives "save_", the device id and "_03", with "_endless" added for the endless save.
std::string LegacySlotKey(int slot, bool endless = false) {
    return "save_" + MainController::deviceUniqueIdentifier + "_" + engine::text::ZeroPadded(slot, 2) +
           (endless ? "_endless" : "");
}

// A legacy save as a player record for slot `slot`; none (logged) when it does not parse.
std::optional<Data::Player> LegacyPlayer(const std::string& key, int slot, bool endless) {
    engine::json::ParseError error;
    auto node = engine::json::Parse(engine::PreferenceStore::Current().GetString(key), &error);
    if (!node || !node->IsObject()) {
        Log::Error("[Migration] {} skipped: {}", key, node ? "not a JSON object" : error.ToString());
        return std::nullopt;
    }
    // An object without members would parse, but saving it would put a blank record in the slot.
    if (node->Count() == 0) {
        Log::Error("[Migration] {} skipped: an empty record", key);
        return std::nullopt;
    }
    Data::Player legacy(std::move(node));
    // The slot comes from the key the record was found under, whatever index the record itself
    // holds.
    legacy.SetSaveIndex(slot);
    if (endless) legacy.SetEndless(true);
    return legacy;
}
}  // namespace

void MainController::UpdatePlayerPrefs() {
    auto& prefs = engine::PreferenceStore::Current();
    if (!prefs.HasKey(Data::Profile::kCurrentSaveIndexKey)) {
        // Finds a slot past the existing saves and tolerates a single gap. With slots 0 and 2
        // filled, 1 is passed because 2 exists, and the search stops at 3, where neither 3 nor 4
        // does. With no saves it stays 0.
        int a = 0;
        while (prefs.HasKey(LegacySlotKey(a)) || prefs.HasKey(LegacySlotKey(a + 1))) ++a;
        prefs.SetInt(Data::Profile::kCurrentSaveIndexKey, a);
    }
    const int c = prefs.GetInt(Data::Profile::kCurrentSaveIndexKey, 0);

    const std::string oldest = "save_" + deviceUniqueIdentifier;
    // The oldest form is one save without a slot number. It is moved as text into the current
    // slot, and its key is deleted so the move happens once.
    if (prefs.HasKey(oldest)) {
        const std::string text = prefs.GetString(oldest);
        // A save already in the slot stays in its history.
        Data::SaveHistory::Push(c, false, text);
        prefs.SetString(Data::Player::SlotKey(c), text);
        prefs.DeleteKey(oldest);
        Log::Info("[Migration] {} moved to {}", oldest, Data::Player::SlotKey(c));
    }

    if (prefs.GetInt("gamedata_version", 0) < kCurrentKeysSinceVersion) {
        // Runs from the current slot down to 0. A save that does not parse is skipped, and the
        // rest are still converted; the legacy keys stay in place.
        for (int i = c; i >= 0; --i) {
            if (!prefs.HasKey(LegacySlotKey(i))) continue;
            auto legacy = LegacyPlayer(LegacySlotKey(i), i, false);
            if (!legacy) continue;
            legacy->Save();
            // A slot's endless save is carried over only when its normal save stands at exactly
            // day 1800.
            if (legacy->day() == 1800 && prefs.HasKey(LegacySlotKey(i, true)))
                if (auto endless = LegacyPlayer(LegacySlotKey(i, true), i, true)) endless->Save();
        }
    }
    prefs.Flush();
}

}  // namespace Tamarind::Controller
