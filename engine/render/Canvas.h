#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/FontLibrary.h"
#include "engine/render/FrameTimes.h"
#include "engine/render/ImageLibrary.h"
#include "engine/render/SdlPainter.h"
#include "engine/ui/Color.h"
#include "engine/ui/Rect.h"
#include "engine/ui/Vec2.h"

typedef struct SDL_Renderer SDL_Renderer;
typedef struct SDL_Surface SDL_Surface;
typedef struct SDL_Texture SDL_Texture;
typedef struct SDL_Window SDL_Window;
typedef union SDL_Event SDL_Event;

namespace engine::ui {
class Stage;
}

namespace engine::render {

// Where frames are drawn: the portrait canvas (720 × 1280 logical pixels).
// Offscreen, it is a surface drawn by the software renderer (no display
// needed: headless screenshots and tests). For a window, the scene is drawn
// into a canvas-sized texture that is then scaled, letterboxed, to the window.
class Canvas {
public:
    struct Assets {
        FontLibrary::Face font;  // no file: no font covers the game's text, said by fontError
        std::string fontError;
        std::filesystem::path artRoot;
        std::filesystem::path rasterCache;  // where rasterised SVGs are kept between runs; empty: nowhere
    };
    // The assets of the installed game: the font assets/fonts/fonts.json prefers or
    // fontconfig finds, and assets/art.
    static Assets DefaultAssets();

    static std::unique_ptr<Canvas> Offscreen(engine::ui::Vec2 size, const Assets& assets, std::string& error);
    // `fonts`, when given, is the font library of `assets` made (and its faces opened) beforehand;
    // `rasterCache`, when given, the art cache made (and perhaps reading ahead) beforehand, in place
    // of the one `assets` names.
    static std::unique_ptr<Canvas> ForWindow(SDL_Window* window, engine::ui::Vec2 size, const Assets& assets,
                                             std::string& error, std::unique_ptr<FontLibrary> fonts = nullptr,
                                             std::unique_ptr<RasterCache> rasterCache = nullptr);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Draws the stage's current frame onto the canvas.
    void Render(const engine::ui::Stage& stage, engine::ui::Color background = {0.08f, 0.09f, 0.11f, 1});
    // Makes the next Render paint the whole canvas, not only what changed.
    void RepaintAll() { repaintAll_ = true; }
    // Shows the canvas in the window (does nothing offscreen).
    void Present();
    // Writes the canvas as drawn by the last Render to a PNG file. With TAMARIND_FRAME_TIMES set in
    // the environment, also logs how long the frames since the previous screenshot took (a window
    // then does not wait for the display, so the figures are the frames' own cost).
    bool SavePng(const std::filesystem::path& file, std::string& error);

    // Window pixels to canvas coordinates and back (through the letterbox).
    engine::ui::Vec2 WindowToCanvas(engine::ui::Vec2 windowPoint) const;
    engine::ui::Rect CanvasToWindow(const engine::ui::Rect& canvasRect) const;

    engine::ui::Vec2 size() const { return size_; }
    // Canvas pixels the last Render painted (none when the frame showed nothing new).
    size_t repaintedPixels() const { return repaintedPixels_; }
    // Whether presenting waits for the display (then the frame loop need not wait itself).
    bool vsync() const;
    SdlPainter& painter() { return *painter_; }
    FontLibrary& fonts() { return *fonts_; }
    ImageLibrary& images() { return *images_; }
    SDL_Renderer* renderer() const { return renderer_; }

private:
    Canvas() = default;
    bool Setup(const Assets& assets, std::string& error, std::unique_ptr<FontLibrary> fonts = nullptr,
               std::unique_ptr<RasterCache> rasterCache = nullptr);
    engine::ui::Rect Letterbox() const;
    static int WatchTargets(void* self, SDL_Event* event);

    engine::ui::Vec2 size_;
    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;  // offscreen target
    SDL_Texture* target_ = nullptr;   // window: the canvas texture
    SDL_Renderer* renderer_ = nullptr;
    std::unique_ptr<FontLibrary> fonts_;
    std::unique_ptr<ImageLibrary> images_;
    std::unique_ptr<SdlPainter> painter_;
    FrameTimes frameTimes_;
    double renderMilliseconds_ = 0;  // of the frame not yet presented
    bool repaintAll_ = true;
    bool measuring_ = false;  // TAMARIND_FRAME_TIMES: paced here, not by the display
    uint64_t lastPresent_ = 0;
    size_t repaintedPixels_ = 0;
    bool canvasChanged_ = true;       // since the window last showed it
    bool windowChanged_ = true;       // uncovered, resized: the window's pixels are stale
    bool keepsWindowPixels_ = false;  // a software renderer's window surface persists
};

}  // namespace engine::render
