#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "app/ControllerLinks.h"
#include "app/GameView.h"
#include "app/Options.h"
#include "engine/http/HttpClient.h"
#include "engine/runtime/RealClock.h"
#include "engine/runtime/Runtime.h"
#include "game/Controller/GameController.h"
#include "game/Controller/MainController.h"

namespace Tamarind::App {

// The running game: sets up the process-wide engine pieces from the options,
// composes the menu controller, the day cycle and the view (in that order),
// and drives the frame loop by real time.
class GameApp {
public:
    explicit GameApp(Options options);
    ~GameApp();

    // Runs until the game quits; answers the process exit status.
    int Run();
    // Asks the loop to end after the current frame (signal-safe).
    static void RequestQuit();

private:
    void SetUpEngine();
    // Connects the menu, the day cycle and the view, then starts the content load.
    void StartUp();
    static std::string DeviceId(const std::filesystem::path& dataDir);
    void LogLoadedContent(double seconds) const;
    // Runs frames by real time until `done` holds or a quit was requested.
    template <typename Done>
    void RunFramesUntil(Done done);

    Options options_;
    std::shared_ptr<engine::Runtime> runtime_;
    std::shared_ptr<engine::HttpClient> http_;
    std::unique_ptr<Controller::MainController> mainController_;
    std::unique_ptr<Controller::GameController> gameController_;
    std::unique_ptr<ControllerLinks> links_;
    engine::RealClock menuClock_;  // from the start of Run to the interactive menu
    bool menuReadyLogged_ = false;
    std::unique_ptr<GameView> view_;
};

}  // namespace Tamarind::App
