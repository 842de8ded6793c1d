#include "app/GameApp.h"

#include <atomic>
#include <filesystem>
#include <random>

#include "engine/log/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/RealClock.h"
#include "game/Controller/MainController.h"

namespace Tamarind::App {

namespace {
std::atomic<bool> quitRequested{false};
}  // namespace

GameApp::GameApp(Options options) : options_(std::move(options)) {}

GameApp::~GameApp() {
    view_.reset();
    gameController_.reset();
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
}

void GameApp::StartUp() {
    gameController_ = std::make_unique<Controller::GameController>();
    gameController_->loading.changed = [this] {
        view_->ShowLoading(gameController_->loading.maskVisible, gameController_->loading.progressText);
    };
    gameController_->StartInitGameData();
}

template <typename Done>
void GameApp::RunFramesUntil(Done done) {
    engine::RealClock clock;
    while (!done() && !quitRequested && !view_->finished()) {
        http_->WaitForActivity(view_->IdleMilliseconds());
        const double dt = view_->FrameTime(clock.Lap(), http_->InFlight() > 0);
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
    SetUpEngine();
    view_ = std::make_unique<GameView>(options_, runtime_);
    std::string error;
    if (!view_->Open(error)) {
        engine::Log::Error("{}", error);
        return 2;
    }
    StartUp();
    RunFramesUntil([this] { return gameController_->dataLoaded; });
    if (view_->finished()) return view_->exitCode();  // the window was closed during start-up
    if (!gameController_->dataLoaded) return 130;     // interrupted during start-up
    LogLoadedContent(startClock.Lap());
    if (options_.exitAfterLoad) return 0;
    view_->gameController = gameController_.get();
    if (!view_->ContentReady(error)) {
        engine::Log::Error("{}", error);
        return 1;
    }

    engine::Log::Info(options_.headless ? "Running headless" : "Running; close the window to quit");
    RunFramesUntil([] { return false; });
    return view_->exitCode();
}

}  // namespace Tamarind::App
