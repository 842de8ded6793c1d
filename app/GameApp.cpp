#include "app/GameApp.h"

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>

#include "app/GameWindow.h"
#include "engine/audio/MixerAudio.h"
#include "engine/log/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/resources/Resources.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/RealClock.h"
#include "engine/ui/Button.h"
#include "game/Controller/MainController.h"
#include "game/Controller/PvpTrialController.h"
#include "game/Data/ContentPreload.h"
#include "game/Helper/BackKeyHelper.h"

namespace Tamarind::App {

namespace {
std::atomic<bool> quitRequested{false};
}  // namespace

GameApp::GameApp(Options options) : options_(std::move(options)) {}

GameApp::~GameApp() {
    Data::ContentPreload::SetCurrent(nullptr);  // an early return leaves its worker running
    engine::Audio::SetCurrent(nullptr);
    // The controllers hold nodes of the view's stage: they go first, and the
    // links between them before them.
    links_.reset();
    gameController_.reset();
    mainController_.reset();
    view_.reset();
    engine::HttpClient::SetCurrent(nullptr);
    http_.reset();
}

void GameApp::RequestQuit() {
    quitRequested = true;
}

void GameApp::SetUpEngine() {
    runtime_ = std::make_shared<engine::Runtime>();
    runtime_->SetUnixTime(engine::RealClock::UnixNow());
    engine::Runtime::SetCurrent(runtime_);
    http_ = std::make_shared<engine::HttpClient>(runtime_);
    engine::HttpClient::SetCurrent(http_);

    const uint64_t seed =
        options_.seed ? *options_.seed : (uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();
    engine::Random::Current().Seed(seed);
    engine::Log::Info("Random seed: {} (replay with --seed {})", seed, seed);

    const std::filesystem::path dataDir = options_.dataDir.empty() ? engine::PreferenceStore::DefaultDataDir()
                                                                   : std::filesystem::path(options_.dataDir);
    engine::PreferenceStore::SetCurrent(
        std::make_shared<engine::PreferenceStore>(dataDir / engine::PreferenceStore::kFileName));
    engine::Log::Info("Preferences: {}", (dataDir / engine::PreferenceStore::kFileName).string());
    Controller::MainController::deviceUniqueIdentifier = DeviceId(dataDir);
}

// The platform's identifier of this device: made once and kept beside the
// preference store, not in it, so that wiping the store keeps it.
std::string GameApp::DeviceId(const std::filesystem::path& dataDir) {
    const auto file = dataDir / "device-id";
    if (auto text = engine::ReadFile(file)) {
        std::string id = *text;
        while (!id.empty() && (id.back() == '\n' || id.back() == '\r')) id.pop_back();
        if (!id.empty()) return id;
    }
    std::random_device source;
    std::string id;
    for (int i = 0; i < 4; ++i) id += fmt::format("{:08x}", source());
    std::error_code error;
    std::filesystem::create_directories(dataDir, error);
    std::ofstream out(file);
    out << id << "\n";
    if (!out)
        engine::Log::Error("Cannot keep the device id in {}; it changes with every start", file.string());
    return id;
}

void GameApp::StartUp() {
    using Controller::MainController;
    auto& main = *mainController_;
    if (!options_.demo) main.Attach(view_->stage().root());
    if (view_->gamePanel()) main.objGamePanel = view_->gamePanel();
    main.setTimeScale = [this](double scale) { view_->SetTimeScale(scale); };

    gameController_ = std::make_unique<Controller::GameController>();
    Controller::GameController::hostOverride = options_.contentHost;
    Controller::GameController::wsUrlOverride = options_.socketUrl;
    auto& game = *gameController_;
    if (view_->gamePanel()) game.AttachScreen(*view_->gamePanel());
    game.loading.changed = [this] {
        view_->ShowLoading(gameController_->loading.maskVisible, gameController_->loading.progressText);
    };
    game.enableMainMenu = [this] {
        mainController_->OnEnable();
        if (!menuReadyLogged_) {
            menuReadyLogged_ = true;
            engine::Log::Info("Main menu interactive after {:.1f} ms", menuClock_.Lap() * 1000);
        }
    };
    game.enterMainMenu = [this] { mainController_->EnterMainMenu(); };
    game.quitApplication = [this] { view_->Quit(); };
    // The back key first leaves the topmost open screen by its own button; else it
    // and focus belong to the day cycle while a game runs.
    view_->stage().onBack.Connect([this] {
        if (!options_.demo && Helper::BackKeyHelper(view_->stage().root()).Press()) return;
        if (gameController_->running()) gameController_->OnBack();
    });
    if (!options_.demo)
        links_ = std::make_unique<ControllerLinks>(main, game, view_->gamePanel(), &view_->stage().root());
    view_->stage().onAppFocus.Connect([this](bool focused) {
        if (gameController_->running()) gameController_->OnAppFocus(focused);
        if (links_) links_->pvp().OnFocus(focused);
    });
    game.uploadSave = [this](const Data::Player&, const std::string& text) { mainController_->Upload(text); };
    if (auto* settings =
            view_->gamePanel() ? view_->gamePanel()->FindAs<engine::ui::Button>("TopBar/Setting") : nullptr)
        settings->onClick = [this] { mainController_->StartSetting(true); };

    main.dayCycle.init = [this](Data::Player player, bool endless) {
        gameController_->profileName = mainController_->profile.name();
        gameController_->Init(std::make_shared<Data::Player>(std::move(player)), endless);
    };
    main.dayCycle.exitGame = [this] {
        gameController_->SetDisableMask(false);
        gameController_->ExitGame();
    };
    main.dayCycle.reloadGameData = [this] { gameController_->StartInitGameData(); };
    main.dayCycle.clearPlayer = [this] {
        if (gameController_->player) gameController_->ExitGame();
    };
    main.dayCycle.setNoticeSpeed = [this](float speed) { gameController_->noticeHelper.speedRatio = speed; };

    view_->RegisterRecord("player", [this]() -> std::optional<std::string> {
        if (!gameController_->player) return std::nullopt;
        return gameController_->player->ToString();
    });
    view_->RegisterRecord(
        "profile", [this]() -> std::optional<std::string> { return mainController_->profile.ToString(); });
    game.StartInitGameData();
}

template <typename Done>
void GameApp::RunFramesUntil(Done done) {
    engine::RealClock clock;
    while (!done() && !quitRequested && !view_->finished()) {
        const bool socketBusy = links_ && links_->pvp().UsesNetwork();
        http_->WaitForActivity(view_->IdleMilliseconds());
        if (socketBusy && http_->InFlight() == 0 && view_->IdleMilliseconds() == 0)
            std::this_thread::sleep_for(
                std::chrono::milliseconds(1));  // the socket's news comes in real time
        const double dt = view_->FrameTime(clock.Lap(), http_->InFlight() > 0 || socketBusy);
        view_->BeforeFrame(dt);
        runtime_->RunFrame(dt);
        view_->AfterFrame();
    }
}

void GameApp::LogLoadedContent(double seconds) const {
    const auto& config = Controller::GameController::config;
    engine::Log::Info("Content host: \"{}\", time-out {} s", config ? config->host() : "",
                      Controller::MainController::connectionTimeout);
    for (const auto& [dataset, records] : Controller::GameController::ContentSummary())
        engine::Log::Info("Loaded {}: {} records", dataset, records);
    engine::Log::Info("Start-up took {:.3f} s", seconds);
}

int GameApp::Run() {
    engine::RealClock startClock;
    engine::RealClock shownClock;
    menuClock_ = engine::RealClock();
    GameView::PrepareProcess(options_);  // before any thread starts
    // The layouts load on a worker while the store opens, the profile is read and the content
    // parses (and in a window while SDL's video starts); the built-in content parses on another.
    std::jthread layouts = GameView::LoadLayoutsAhead();
    Controller::GameController::StartContentPreload();
    SetUpEngine();
    // The menu controller comes first: the profile and the migration of old
    // preference keys before anything else reads them.
    mainController_ = std::make_unique<Controller::MainController>();
    // The cached content goes to the worker too.
    Controller::GameController::PreloadContent();
    // Loading SDL2 holds the loader's lock, which starting a thread waits for: after the workers.
    if (!options_.headless) GameWindow::OpenLibrariesAhead();
    view_ = std::make_unique<GameView>(options_, runtime_, std::move(layouts));
    std::string error;
    if (!view_->Open(error)) {
        engine::Log::Error("{}", error);
        return 2;
    }
    view_->stage().onButtonSound.Connect(
        [](const std::string& cue) { engine::Audio::Current().PlaySound(cue); });
    StartUp();
    RunFramesUntil([this] { return gameController_->dataLoaded; });
    // The frame that enabled the menu was presented in the loop's last turn.
    if (!options_.headless && gameController_->dataLoaded && !view_->finished())
        engine::Log::Info("First screen shown after {:.1f} ms", shownClock.Lap() * 1000);
    // Sound opens once the first screen is shown (opening SDL_mixer and the device takes longer than
    // drawing it); the loading screen and the menu under the splash play nothing before a tap.
    if (!options_.headless)
        engine::MixerAudio::InstallDefault(&engine::PreferenceStore::Current());
    else if (engine::MixerAudio::PacedSoundRequested())
        engine::MixerAudio::InstallDefault(&engine::PreferenceStore::Current(), runtime_.get());
    if (view_->finished()) return view_->exitCode();  // the window was closed during start-up
    if (!gameController_->dataLoaded) return 130;     // interrupted during start-up
    LogLoadedContent(startClock.Lap());
    if (options_.exitAfterLoad) return 0;
    view_->newGame = [this](Data::Player player) {
        Controller::MainController::isLoggedIn = true;
        mainController_->StartGame(std::move(player), false);
    };
    if (!view_->ContentReady(error)) {
        engine::Log::Error("{}", error);
        return 1;
    }

    engine::Log::Info(options_.headless ? "Running headless" : "Running; close the window to quit");
    RunFramesUntil([] { return false; });
    return view_->exitCode();
}

}  // namespace Tamarind::App
