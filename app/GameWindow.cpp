#include "app/GameWindow.h"

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <thread>

#include <unistd.h>

#include "engine/log/Log.h"
#include "engine/render/SdlLibrary.h"
#include "engine/render/TtfLibrary.h"
#include "engine/ui/Stage.h"

namespace Tamarind::App {

using engine::render::Sdl;
using engine::ui::Vec2;

namespace {
constexpr const char* kHeadlessHint = "; run with --headless where there is no display";

std::string EnvironmentValue(const char* name) {
    const char* value = std::getenv(name);
    return value && *value ? std::string("\"") + value + "\"" : "unset";
}

// SDL falls back to drivers that show nothing when no display can be opened.
bool ShowsNothing(const char* driver) {
    return driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0);
}

// Without a GPU device OpenGL is Mesa's software rasteriser, which loads LLVM
// (over 100 ms before the first frame); SDL's own software renderer draws the
// same frames into the window's X11 surface without it (the canvas asks for the plain X11 copy of
// that surface). SDL_RENDER_DRIVER in the environment still wins over this hint.
void PreferSoftwareRenderingWithoutGpu() {
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/dev/dri", ec))
        if (entry.path().filename().string().starts_with("renderD")) return;
    if (std::filesystem::exists("/dev/nvidia0", ec)) return;  // the proprietary driver has no render node
    Sdl().SetHint(SDL_HINT_RENDER_DRIVER, "software");
}
}  // namespace

// Opening the window opens X's input method, which parses the locale's compose table (half a
// megabyte of text: the largest part of starting SDL's video). libX11 keeps the parsed table only
// in ~/.compose-cache, and only when that folder exists, so most players parse it at every start.
// Where neither that nor the system's cache exists, ours serves: the same table, parsed again
// when the table changes and once a day (libX11's own rules). libX11 keeps no cache for root.
void GameWindow::UseComposeCache(const std::filesystem::path& folder) {
    namespace fs = std::filesystem;
    std::error_code ec;
    const char* home = std::getenv("HOME");
    if (std::getenv("XCOMPOSECACHE") || ::geteuid() == 0 || folder.string().find('=') != std::string::npos ||
        (home && fs::exists(fs::path(home) / ".compose-cache", ec)) ||
        fs::exists("/var/cache/libx11/compose", ec))
        return;
    // libX11 trusts only a folder of the user's that no one else may write to.
    fs::create_directories(folder, ec);
    fs::permissions(folder, fs::perms::owner_all, fs::perm_options::replace, ec);
    if (!ec) ::setenv("XCOMPOSECACHE", folder.c_str(), 0);
}

void GameWindow::OpenLibrariesAhead() {
    // Whoever needs a library first waits for this open to finish (or fail) and then gets its
    // outcome; nothing joins the worker, which holds nothing but the libraries' tables.
    std::thread([] {
        std::string ignored;  // the window reports a failure when it asks
        if (engine::render::SdlLibrary::Open(ignored)) engine::render::TtfLibrary::Open(ignored);
    }).detach();
}

std::unique_ptr<GameWindow> GameWindow::Open(engine::ui::Stage& stage,
                                             const std::filesystem::path& rasterCache, std::string& error) {
    // The font's faces open on a worker while SDL starts its video (the display connection and
    // its input method take longest).
    auto assets = engine::render::Canvas::DefaultAssets();
    auto fonts = std::make_unique<engine::render::FontLibrary>(assets.font);
    if (!rasterCache.empty())
        fonts->OpenFacesAhead(rasterCache / engine::render::FontLibrary::kFirstFrameTextsFile);
    else
        fonts->OpenFacesAhead();
    // The pictures the last start's first frame drew unpack on another meanwhile.
    auto art = std::make_unique<engine::render::RasterCache>(rasterCache);
    art->ReadAhead(assets.artRoot);
    if (!engine::render::SdlLibrary::Open(error)) {  // waits for OpenLibrariesAhead's worker
        error = "cannot open a window: " + error;
        return nullptr;
    }
    if (Sdl().InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("cannot open a window: ") + Sdl().GetError() + kHeadlessHint;
        return nullptr;
    }
    // Asked for by name (SDL_VIDEODRIVER), an invisible driver is meant; found by itself, it means no
    // display.
    const char* driver = Sdl().GetCurrentVideoDriver();
    if (ShowsNothing(driver) && !std::getenv("SDL_VIDEODRIVER")) {
        error = "cannot open a window: no display could be reached (DISPLAY is " +
                EnvironmentValue("DISPLAY") + ", WAYLAND_DISPLAY is " + EnvironmentValue("WAYLAND_DISPLAY") +
                ")" + kHeadlessHint;
        Sdl().QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
        return nullptr;
    }
    PreferSoftwareRenderingWithoutGpu();
    std::unique_ptr<GameWindow> window(new GameWindow(stage));
    const Vec2 canvas = stage.canvasSize();
    window->window_ = Sdl().CreateWindow("Tamarind", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                         static_cast<int>(canvas.x * 0.6f), static_cast<int>(canvas.y * 0.6f),
                                         SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window->window_) {
        error = std::string("cannot open a window: ") + Sdl().GetError() + kHeadlessHint;
        return nullptr;
    }
    window->canvas_ = engine::render::Canvas::ForWindow(window->window_, canvas, assets, error,
                                                        std::move(fonts), std::move(art));
    if (!window->canvas_) return nullptr;
    // Text input runs only while a field has focus, so keys are not swallowed by an IME elsewhere.
    Sdl().StopTextInput();
    GameWindow* self = window.get();
    stage.onTextInputWanted = [self](bool wanted, engine::ui::Rect area) {
        if (!wanted) return Sdl().StopTextInput();
        const engine::ui::Rect r = self->canvas_->CanvasToWindow(area);
        SDL_Rect rect{static_cast<int>(r.x), static_cast<int>(r.y), static_cast<int>(r.w),
                      static_cast<int>(r.h)};
        Sdl().SetTextInputRect(&rect);
        Sdl().StartTextInput();
    };
    return window;
}

GameWindow::~GameWindow() {
    stage_.onTextInputWanted = nullptr;
    canvas_.reset();
    if (window_) Sdl().DestroyWindow(window_);
    Sdl().QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

bool GameWindow::PumpEvents() {
    SDL_Event event;
    while (Sdl().PollEvent(&event)) Handle(event);
    return open_;
}

void GameWindow::Handle(const SDL_Event& event) {
    auto canvasPoint = [this](float x, float y) { return canvas_->WindowToCanvas({x, y}); };
    switch (event.type) {
        case SDL_QUIT:
            open_ = false;
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) stage_.SetAppFocus(false);
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) stage_.SetAppFocus(true);
            break;
        case SDL_APP_WILLENTERBACKGROUND:
            stage_.SetAppFocus(false);
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            stage_.SetAppFocus(true);
            break;
        case SDL_KEYDOWN:
            switch (event.key.keysym.sym) {
                case SDLK_ESCAPE:
                case SDLK_AC_BACK:
                    if (!event.key.repeat) stage_.Back();
                    break;
                case SDLK_BACKSPACE:
                    stage_.KeyBackspace();
                    break;
                case SDLK_RETURN:
                case SDLK_KP_ENTER:
                    stage_.KeySubmit();
                    break;
                default:
                    break;
            }
            break;
        case SDL_TEXTINPUT:
            stage_.TextInput(event.text.text);
            break;
        case SDL_TEXTEDITING:
            stage_.TextEditing(event.edit.text);
            break;
        // Touches also arrive as synthetic mouse events; those are skipped so a touch taps once.
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.which != SDL_TOUCH_MOUSEID && event.button.button == SDL_BUTTON_LEFT) {
                mouseDown_ = true;
                stage_.PointerDown(
                    canvasPoint(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
            }
            break;
        case SDL_MOUSEMOTION:
            mouseX_ = static_cast<float>(event.motion.x), mouseY_ = static_cast<float>(event.motion.y);
            if (mouseDown_ && event.motion.which != SDL_TOUCH_MOUSEID)
                stage_.PointerMove(canvasPoint(mouseX_, mouseY_));
            break;
        case SDL_MOUSEBUTTONUP:
            if (mouseDown_ && event.button.which != SDL_TOUCH_MOUSEID &&
                event.button.button == SDL_BUTTON_LEFT) {
                mouseDown_ = false;
                stage_.PointerUp(
                    canvasPoint(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
            }
            break;
        case SDL_MOUSEWHEEL:
            stage_.Wheel(canvasPoint(mouseX_, mouseY_), static_cast<float>(-event.wheel.y) * 60.f);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            if (event.type == SDL_FINGERDOWN && finger_ < 0)
                finger_ = static_cast<long long>(event.tfinger.fingerId);
            if (static_cast<long long>(event.tfinger.fingerId) != finger_) break;
            int w = 0, h = 0;
            Sdl().GetWindowSize(window_, &w, &h);
            const Vec2 p =
                canvasPoint(event.tfinger.x * static_cast<float>(w), event.tfinger.y * static_cast<float>(h));
            if (event.type == SDL_FINGERDOWN)
                stage_.PointerDown(p);
            else if (event.type == SDL_FINGERMOTION)
                stage_.PointerMove(p);
            else
                stage_.PointerUp(p), finger_ = -1;
            break;
        }
        default:
            break;
    }
}

void GameWindow::Render() {
    canvas_->Render(stage_);
    canvas_->Present();
}

}  // namespace Tamarind::App
