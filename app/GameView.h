#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/Options.h"
#include "engine/automation/ScriptDriver.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Stage.h"
#include "game/Data/Player.h"

namespace engine::render {
class Canvas;
}

namespace Tamarind::App {

class DemoScreen;
class GameWindow;

// The screen side of the game: the stage on the runtime's frames with every
// screen's layout, the window (or none when headless), the automation
// script, the demo and screenshots. The frame loop asks it for each frame's time and calls it
// before and after each frame.
class GameView {
public:
    // `layouts` is the worker of LoadLayoutsAhead, joined by Open (or by the destructor).
    GameView(const Options& options, std::shared_ptr<engine::Runtime> runtime, std::jthread layouts);
    ~GameView();
    GameView(const GameView&) = delete;
    GameView& operator=(const GameView&) = delete;

    // Where the window keeps what it makes once for later runs (rasterised art, X's compose table).
    static std::filesystem::path CacheFolder(const Options& options);
    // What the window needs set up before any thread starts (the environment).
    static void PrepareProcess(const Options& options);
    // Starts loading the layouts on a worker, first of all at start-up. Until the view joins it,
    // nothing else may touch the layout library.
    static std::jthread LoadLayoutsAhead();

    // Reads the script, opens the window unless headless, waits for the layouts and puts the
    // game's screens on the stage (unless the demo runs).
    // False with `error` when the run cannot go on (no window, a bad script).
    bool Open(std::string& error);
    // The loading mask ("LoadingMask") and its progress text.
    void ShowLoading(bool maskVisible, const std::string& progressText);
    // The content is loaded: shows the demo when asked and starts the script.
    bool ContentReady(std::string& error);

    // The game time of the next frame: a fixed step when a headless script
    // runs (as fast as the machine allows) unless requests are in flight,
    // else the real time that passed.
    double FrameTime(double realSeconds, bool requestsInFlight) const;
    // How long the loop may idle waiting for network activity before a frame.
    int IdleMilliseconds() const;
    void BeforeFrame(double dt);
    void AfterFrame();

    // The run is over: the window was closed, or a headless script or the screenshot finished.
    bool finished() const { return finished_; }
    int exitCode() const { return exitCode_; }

    engine::ui::Stage& stage() { return stage_; }
    // The day screen's root (the "game" layout, or an empty "Game" node when it is missing).
    engine::ui::Node* gamePanel() const { return gamePanel_; }
    // Game time per real second: 0 stops the game while another screen covers it.
    void SetTimeScale(double scale) { timeScale_ = scale; }
    // Ends the run after this frame (the game's quit).
    void Quit() { Finish(0); }
    // Starts a career past the menu (--new-game); set by the app before ContentReady.
    std::function<void(Data::Player)> newGame;
    // Records that `dump record NAME` can show; `json` answers the record's text, or nothing.
    void RegisterRecord(const std::string& name, std::function<std::optional<std::string>()> json);
    // Writes a PNG of the current frame (headless: drawn offscreen).
    bool Screenshot(const std::string& file, std::string& error);

private:
    // Puts every screen's layout on the stage, back to front.
    void BuildScene();
    void Finish(int code);
    // --new-game: the game screen with a new career of that character.
    bool StartNewGame(std::string& error);

    Options options_;
    std::shared_ptr<engine::Runtime> runtime_;
    std::jthread layouts_;
    engine::ui::Stage stage_;
    std::unique_ptr<GameWindow> window_;
    std::unique_ptr<engine::render::Canvas> offscreen_;
    std::optional<engine::automation::Script> script_;
    std::unique_ptr<engine::automation::ScriptDriver> driver_;
    engine::ui::Node* gamePanel_ = nullptr;
    double timeScale_ = 1;
    std::shared_ptr<DemoScreen> demo_;
    std::map<std::string, std::function<std::optional<std::string>()>> records_;
    bool ready_ = false;
    double readyAt_ = 0;  // game time the content was ready
    bool finished_ = false;
    int exitCode_ = 0;
};

}  // namespace Tamarind::App
