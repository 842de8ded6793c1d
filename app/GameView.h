#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "app/Options.h"
#include "engine/automation/ScriptDriver.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Stage.h"

namespace engine::render {
class Canvas;
}

namespace Tamarind::Controller {
class GameController;
}

namespace Tamarind::App {

class DemoScreen;
class GameWindow;
class TitleScreen;

// The screen side of the game: the stage on the runtime's frames, the window
// (or none when headless), the layouts, the automation script, the demo and
// screenshots. The frame loop asks it for each frame's time and calls it
// before and after each frame.
class GameView {
public:
    GameView(const Options& options, std::shared_ptr<engine::Runtime> runtime);
    ~GameView();
    GameView(const GameView&) = delete;
    GameView& operator=(const GameView&) = delete;

    // Loads the layouts and the script, opens the window unless headless.
    // False with `error` when the run cannot go on (no window, a bad script).
    bool Open(std::string& error);
    // The loading mask and its progress text, on the title screen.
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
    // The day-cycle controller, for --new-game; set by the app before ContentReady.
    Controller::GameController* gameController = nullptr;
    // Records that `dump record NAME` can show; `json` answers the record's text, or nothing.
    void RegisterRecord(const std::string& name, std::function<std::optional<std::string>()> json);
    // Writes a PNG of the current frame (headless: drawn offscreen).
    bool Screenshot(const std::string& file, std::string& error);

private:
    void Finish(int code);
    // --new-game: the game screen with a new career of that character.
    bool StartNewGame(std::string& error);

    Options options_;
    std::shared_ptr<engine::Runtime> runtime_;
    engine::ui::Stage stage_;
    std::unique_ptr<GameWindow> window_;
    std::unique_ptr<engine::render::Canvas> offscreen_;
    std::optional<engine::automation::Script> script_;
    std::unique_ptr<engine::automation::ScriptDriver> driver_;
    std::unique_ptr<TitleScreen> title_;
    std::shared_ptr<DemoScreen> demo_;
    std::map<std::string, std::function<std::optional<std::string>()>> records_;
    bool ready_ = false;
    double readyAt_ = 0;  // game time the content was ready
    bool finished_ = false;
    int exitCode_ = 0;
};

}  // namespace Tamarind::App
