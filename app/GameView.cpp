/*
 * Owns the stage and what surrounds it: the window or offscreen canvas, the automation script and
 * the final screenshot. Layouts start loading on a worker before the view exists; Open joins that
 * worker and builds the scene, and ContentReady then starts the demo or a new game and hands the
 * script to its driver. The frame loop asks for a step length and a waiting time, and calls
 * BeforeFrame and AfterFrame around each runtime frame. Any of these two may end the run through
 * Finish, which records the exit code for the loop to pick up.
 */
#include "app/GameView.h"

#include <fmt/format.h>

#include <algorithm>
#include <iostream>
#include <iterator>
#include <thread>

#include "app/DemoScreen.h"
#include "app/GameWindow.h"
#include "engine/log/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/Canvas.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutLibrary.h"
#include "game/Controller/GameController.h"
#include "game/Controller/MainController.h"
#include "game/Helper/LayoutComponents.h"

namespace Tamarind::App {

namespace {
// Automated headless runs advance by this fixed step, so their game time does not depend on the
// machine's speed.
constexpr double kHeadlessStep = 1.0 / 60.0;
constexpr double kLongestFrame = 0.1;  // a stalled window (dragged, suspended) does not jump the clock
// Roughly one frame at 60 frames a second.
constexpr int kIdleMilliseconds = 16;
constexpr double kLongestRestWait = 30;  // game seconds a screenshot waits for the screen to come to rest

// A tween that loops without end also counts, which is why AfterFrame puts a limit on its wait.
bool Animating(const engine::ui::Node& root) {
    for (const auto* tween : root.TweensInTree())
        if (tween->playing()) return true;
    return false;
}

// A file name of "-" reads standard input to its end. Only the file branch can fail, and it then
// sets the error.
std::optional<std::string> ReadScript(const std::string& file, std::string& error) {
    if (file == "-")
        return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    auto text = engine::ReadFile(file);
    if (!text) error = "cannot read the script " + file;
    return text;
}
}  // namespace

GameView::GameView(const Options& options, std::shared_ptr<engine::Runtime> runtime, std::jthread layouts)
    : options_(options), runtime_(std::move(runtime)), layouts_(std::move(layouts)) {}

// The worker is joined first, as it may still be writing to the layout library. The driver was
// given the stage, so it goes while the stage is whole. Dropping demo_ may not destroy the demo,
// because its root node shares it; clearing the children does, while the stage's signals still
// exist for it to disconnect from.
GameView::~GameView() {
    if (layouts_.joinable()) layouts_.join();
    driver_.reset();
    demo_.reset();
    stage_.root().ClearChildren();
    offscreen_.reset();
    window_.reset();
}

// The cache sits under the chosen data folder: "/tmp/x" gives "/tmp/x/cache", and an empty option
// falls back to the default data folder.
std::filesystem::path GameView::CacheFolder(const Options& options) {
    const std::filesystem::path dataDir = options.dataDir.empty() ? engine::PreferenceStore::DefaultDataDir()
                                                                  : std::filesystem::path(options.dataDir);
    return dataDir / "cache";
}

void GameView::PrepareProcess(const Options& options) {
    if (!options.headless) GameWindow::UseComposeCache(CacheFolder(options) / "compose");
}

// Component types are registered on the calling thread before the worker starts, so the loader
// finds them all. Until the returned thread is joined the library must not be read.
std::jthread GameView::LoadLayoutsAhead() {
    auto& layouts = engine::ui::LayoutLibrary::Current();
    Helper::LayoutComponents::Register(layouts.components());
    // Problems are logged; the rest loads.
    return std::jthread(
        [&layouts, folder = engine::Resources::AssetsRoot() / "layouts"] { layouts.LoadDirectory(folder); });
}

// On failure the error is filled and false returned. The script is parsed before the window opens,
// so a faulty script ends the run without showing one.
bool GameView::Open(std::string& error) {
    if (!options_.script.empty()) {
        auto text = ReadScript(options_.script, error);
        if (!text) return false;
        std::vector<std::string> problems;
        script_ = engine::automation::Script::Parse(*text, options_.script == "-" ? "stdin" : options_.script,
                                                    problems);
        if (!script_) {
            // Puts each problem on its own line, with no line break before the first.
            for (const auto& p : problems) error += (error.empty() ? "" : "\n") + p;
            return false;
        }
    }
    stage_.AttachTo(*runtime_);
    // SDL's video must start on this thread; it takes longer than the layouts' load.
    if (!options_.headless) window_ = GameWindow::Open(stage_, CacheFolder(options_) / "art", error);
    // Joined before the window's result is checked and before BuildScene reads the library.
    if (layouts_.joinable()) layouts_.join();
    if (!options_.headless && !window_) return false;
    if (!options_.demo) BuildScene();  // the demo is the toolkit's own screen, not the game's
    return true;
}

void GameView::BuildScene() {
    auto& layouts = engine::ui::LayoutLibrary::Current();
    // Back to front: the game under the menu and its screens, the settings
    // over both (they open inside a game too), the overlays on top.
    std::vector<std::string> names{"game"};
    for (const auto& name : Controller::MainController::ScreenLayouts()) names.push_back(name);
    for (const auto& name : names) {
        std::shared_ptr<engine::ui::Node> screen = layouts.Has(name) ? layouts.Instantiate(name) : nullptr;
        if (!screen && name == "game") {
            // The day screen's layout may be missing; the menu still needs a game panel to hide.
            screen = std::make_shared<engine::ui::Node>("Game");
            screen->stretch = true;
        }
        if (!screen) {
            engine::Log::Error("the layout \"{}\" is not loaded (assets/layouts/{}.json)", name, name);
            // A missing screen is logged and left out; the others are still built.
            continue;
        }
        // The pointer is taken before the node moves into the stage, which then owns it.
        if (name == "game") gamePanel_ = screen.get();
        stage_.root().AddChild(std::move(screen));
    }
}

// Does nothing if the scene has no mask, as in the demo, where BuildScene is not run.
void GameView::ShowLoading(bool maskVisible, const std::string& progressText) {
    engine::ui::Node* mask = stage_.root().Find("LoadingMask");
    if (!mask) return;
    mask->SetShown(maskVisible);
    if (auto* label = mask->FindAs<engine::ui::Label>("Progress")) label->SetText(progressText);
}

bool GameView::ContentReady(std::string& error) {
    // AfterFrame takes no screenshot before this is set, so the loading screen is never the
    // picture. The time is the start of its wait for rest.
    ready_ = true;
    readyAt_ = runtime_->Now();
    if (options_.demo) {
        demo_ = DemoScreen::Show(stage_, error);
        if (!demo_) return false;
        RegisterRecord("player",
                       [this]() -> std::optional<std::string> { return demo_->CurrentPlayer()->ToString(); });
        RegisterRecord("vitals",
                       [this]() -> std::optional<std::string> { return demo_->vitals()->ToString(); });
    }
    // Zero means that no new game was asked for.
    if (options_.newGame > 0 && !StartNewGame(error)) return false;
    // Start the new screen's components now, so the script's first command finds them wired.
    stage_.Update(0);
    if (script_) {
        engine::automation::ScriptDriver::Hooks hooks;
        hooks.screenshot = [this](const std::string& file, std::string& e) { return Screenshot(file, e); };
        // Empty both for an unknown name and for a record that has nothing to give now, such as
        // the player when no game runs.
        hooks.record = [this](const std::string& name) -> std::optional<std::string> {
            auto it = records_.find(name);
            return it == records_.end() ? std::nullopt : it->second();
        };
        driver_ =
            std::make_unique<engine::automation::ScriptDriver>(std::move(*script_), stage_, std::move(hooks));
        // The script's content has moved into the driver, so the emptied holder is cleared.
        script_.reset();
    }
    return true;
}

double GameView::FrameTime(double realSeconds, bool requestsInFlight) const {
    // Game time may only outrun real time while nothing waits on the network,
    // whose time-outs count game seconds.
    if (options_.headless && (driver_ || !options_.screenshot.empty()) && !requestsInFlight)
        return kHeadlessStep * timeScale_;
    // The limits apply to real time before scaling: a stall of 0.25 s at scale 2 gives 0.1 * 2 =
    // 0.2 game seconds, and a negative lap counts as 0.
    return std::min(std::max(realSeconds, 0.0), kLongestFrame) * timeScale_;
}

// The result is how long the loop may wait for network activity before the next frame. Zero is for
// a display that paces the frames itself, or for automated headless runs that should go as fast as
// they can.
int GameView::IdleMilliseconds() const {
    if (window_)
        return window_->canvas().vsync() ? 0 : kIdleMilliseconds;  // presenting may wait for the display
    return options_.headless && (driver_ || !options_.screenshot.empty()) ? 0 : kIdleMilliseconds;
}

void GameView::BeforeFrame(double dt) {
    // Passes the code gathered so far, so closing the window after a failed script still answers
    // 1.
    if (window_ && !window_->PumpEvents()) Finish(exitCode_);
    // Once the driver has left Running it is not updated again, so its outcome is logged once.
    if (!driver_ || driver_->state() != engine::automation::ScriptDriver::State::Running) return;
    switch (driver_->Update(dt)) {
        case engine::automation::ScriptDriver::State::Failed:
            engine::Log::Error("script failed: {}", driver_->error());
            exitCode_ = 1;
            // With a window the run goes on after a failure, and the code is reported when the
            // window closes.
            if (options_.headless) Finish(1);
            break;
        case engine::automation::ScriptDriver::State::Finished:
            engine::Log::Info("script finished");
            // If a screenshot is still wanted, the run stays open for AfterFrame to take it and
            // finish.
            if (options_.headless && options_.screenshot.empty()) Finish(0);
            break;
        case engine::automation::ScriptDriver::State::Running:
            break;
    }
}

void GameView::AfterFrame() {
    if (window_) window_->Render();
    // A failed script does not count as done, so it yields no final screenshot.
    const bool scriptDone = !driver_ || driver_->state() == engine::automation::ScriptDriver::State::Finished;
    if (ready_ && scriptDone && !options_.screenshot.empty() && !finished_) {
        // Without a script, the picture is of the screen at rest: its opening animations done.
        if (!driver_ && Animating(stage_.root())) {
            // Measured in game seconds from ContentReady: if that was at 5, the picture is taken
            // at 35 at the latest.
            if (runtime_->Now() - readyAt_ < kLongestRestWait) return;
            engine::Log::Info("screenshot: still animating after {:.0f} s; taken anyway", kLongestRestWait);
        }
        std::string error;
        if (Screenshot(options_.screenshot, error)) {
            engine::Log::Info("screenshot written to {}", options_.screenshot);
            Finish(exitCode_);
        } else {
            engine::Log::Error("screenshot: {}", error);
            Finish(1);
        }
    }
}

void GameView::RegisterRecord(const std::string& name, std::function<std::optional<std::string>()> json) {
    // A second registration under the same name replaces the first. The demo relies on this: its
    // "player" takes the place of the one registered at start-up.
    records_[name] = std::move(json);
}

bool GameView::Screenshot(const std::string& file, std::string& error) {
    if (window_) {
        // Drawn again just before saving, so the picture shows the stage as it is now, not the
        // last presented frame.
        window_->canvas().Render(stage_);
        return window_->canvas().SavePng(file, error);
    }
    // Made at the first screenshot and kept for later ones, so a headless run without pictures
    // never creates a canvas.
    if (!offscreen_) {
        offscreen_ = engine::render::Canvas::Offscreen(stage_.canvasSize(),
                                                       engine::render::Canvas::DefaultAssets(), error);
        if (!offscreen_) return false;
    }
    offscreen_->Render(stage_);
    return offscreen_->SavePng(file, error);
}

bool GameView::StartNewGame(std::string& error) {
    using Controller::GameController;
    const auto& characters = GameController::characters;
    const size_t count = characters ? characters->collection.size() : 0;
    // The option counts from 1, so the highest valid number equals the count. With no characters
    // loaded the count is 0 and every number is refused.
    if (!newGame || static_cast<size_t>(options_.newGame) > count) {
        error = fmt::format("--new-game {}: the content has {} characters", options_.newGame, count);
        return false;
    }
    // BuildScene puts a bare node in place of a missing game layout. That is enough for the menu
    // but not for playing, so the library itself is asked.
    if (!engine::ui::LayoutLibrary::Current().Has("game")) {
        error = "--new-game: no layout 'game' in assets/layouts";
        return false;
    }
    if (auto* sponsor = stage_.root().Find("Sponsor")) sponsor->Hide();
    // The first free slot: a quick start never overwrites a save.
    int slot = 1;
    while (Data::Player::SlotTaken(slot)) ++slot;
    // Option 3 picks index 2. If slots 1 and 2 are taken, the game goes to slot 3.
    newGame(
        Data::Player::FromCharacter(characters->collection[static_cast<size_t>(options_.newGame) - 1], slot));
    return true;
}

// Only sets the state; the current frame still runs to its end, and the loop stops when it next
// checks. If called twice, the later code counts.
void GameView::Finish(int code) {
    finished_ = true;
    exitCode_ = code;
}

}  // namespace Tamarind::App
