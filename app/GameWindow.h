#pragma once

#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/Canvas.h"

typedef struct SDL_Window SDL_Window;
union SDL_Event;

namespace engine::ui {
class Stage;
}

namespace Tamarind::App {

// The desktop window: a resizable portrait window showing the canvas
// letterboxed, and the translation of SDL's events into stage input (taps
// and drags by mouse or touch, Escape and the Android back key as "back",
// window focus, text entry through SDL's text input so an IME can compose).
class GameWindow {
public:
    ~GameWindow();
    // Nothing, with `error` naming the cause, when no window can be made (no display:
    // SDL found only a driver that shows nothing, unless SDL_VIDEODRIVER asked for it).
    // `rasterCache` is where rasterised art is kept between runs.
    static std::unique_ptr<GameWindow> Open(engine::ui::Stage& stage,
                                            const std::filesystem::path& rasterCache, std::string& error);

    // Lets the X input method keep its parsed compose table in `folder` between runs where the
    // user has no compose cache of X's own. Sets the environment: call it before any thread starts.
    static void UseComposeCache(const std::filesystem::path& folder);
    // Starts loading SDL2 and SDL_ttf on a worker, so that it overlaps the rest of the start-up
    // until the window is opened. Call it after UseComposeCache (the worker is a thread).
    static void OpenLibrariesAhead();

    // Handles every pending event; false once the window was closed.
    bool PumpEvents();
    void Render();
    engine::render::Canvas& canvas() { return *canvas_; }

private:
    explicit GameWindow(engine::ui::Stage& stage) : stage_(stage) {}
    void Handle(const SDL_Event& event);

    engine::ui::Stage& stage_;
    SDL_Window* window_ = nullptr;
    std::unique_ptr<engine::render::Canvas> canvas_;
    bool open_ = true;
    bool mouseDown_ = false;
    long long finger_ = -1;  // the one finger that drives the pointer
    float mouseX_ = 0, mouseY_ = 0;
};

}  // namespace Tamarind::App
