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
// Frames wait at most this long for network activity: about 60 frames a second.
constexpr int kFrameMilliseconds = 16;
}  // namespace

GameApp::GameApp(Options options) : options_(std::move(options)) {}

GameApp::~GameApp() {
    gameController_.reset();
    engine::HttpClient::SetCurrent(nullptr);
    http_.reset();
}

void GameApp::RequestQuit() { quitRequested = true; }

void GameApp::SetUpEngine() {
    runtime_ = std::make_shared<engine::Runtime>();
    runtime_->SetUnixTime(engine::RealClock::UnixNow());
    engine::Runtime::SetCurrent(runtime_);
    http_ = std::make_shared<engine::HttpClient>(runtime_);
    engine::HttpClient::SetCurrent(http_);

    const uint64_t seed = options_.seed ? *options_.seed : (uint64_t{std::random_device{}()} << 32) ^ std::random_device{}();
    engine::Random::Current().Seed(seed);
    engine::Log::Info("Random seed: {} (replay with --seed {})", seed, seed);

    const std::filesystem::path dataDir =
        options_.dataDir.empty() ? engine::PreferenceStore::DefaultDataDir() : std::filesystem::path(options_.dataDir);
    engine::PreferenceStore::SetCurrent(
        std::make_shared<engine::PreferenceStore>(dataDir / engine::PreferenceStore::kFileName));
    engine::Log::Info("Preferences: {}", (dataDir / engine::PreferenceStore::kFileName).string());
}

void GameApp::StartUp() {
    gameController_ = std::make_unique<Controller::GameController>();
    gameController_->StartInitGameData();
}

template <typename Done>
void GameApp::RunFramesUntil(Done done) {
    engine::RealClock clock;
    while (!done() && !quitRequested) {
        http_->WaitForActivity(kFrameMilliseconds);
        runtime_->RunFrame(clock.Lap());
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
    if (!options_.headless) {
        // The window arrives with the UI; until then the game starts as headless.
        engine::Log::Info("No window yet: running headless");
    }
    StartUp();
    RunFramesUntil([this] { return gameController_->dataLoaded; });
    if (!gameController_->dataLoaded) return 130;  // interrupted during start-up
    LogLoadedContent(startClock.Lap());
    if (options_.exitAfterLoad) return 0;

    engine::Log::Info("Running; stop with Ctrl+C");
    RunFramesUntil([] { return false; });
    return 0;
}

}  // namespace Tamarind::App
