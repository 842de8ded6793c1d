/*
 * Draws a stage's frames and shows or saves them, either on a surface in memory or in a window.
 * Render has the painter draw the stage and report how many pixels it repainted; for a window the
 * result lands in target_, which Present scales into the letterbox and SavePng reads back.
 * canvasChanged_ and windowChanged_ carry news from Render and the SDL event watch to Present,
 * which may skip its copy when both are false. The factories hand out a canvas only after Setup
 * has succeeded, so its painter, fonts and images exist from then on.
 */
#include "engine/render/Canvas.h"

#include <algorithm>
#include <cstdlib>

#include "engine/log/Log.h"
#include "engine/render/ImageCodecs.h"
#include "engine/render/SdlLibrary.h"
#include "engine/render/SdlSubsystems.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Stage.h"

namespace engine::render {

using engine::ui::Rect;
using engine::ui::Vec2;

namespace {
// Clamping first keeps a component outside 0..1 from wrapping in the cast; the added 0.5 turns
// truncation into rounding: 0.09 gives 22.95 + 0.5, cut to 23.
Uint8 Byte(float v) {
    return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}

double MillisecondsSince(Uint64 start) {
    return static_cast<double>(Sdl().GetPerformanceCounter() - start) * 1000.0 /
           static_cast<double>(Sdl().GetPerformanceFrequency());
}
}  // namespace

// A font that cannot be found is no failure yet: `font` stays without a file, and Setup later
// refuses the canvas with the text kept in fontError.
Canvas::Assets Canvas::DefaultAssets() {
    const auto root = engine::Resources::AssetsRoot();
    Assets assets;
    assets.artRoot = root / "art";
    if (auto face = FontLibrary::Find(root / "fonts" / "fonts.json", assets.fontError)) assets.font = *face;
    return assets;
}

std::unique_ptr<Canvas> Canvas::Offscreen(Vec2 size, const Assets& assets, std::string& error) {
    if (!SdlLibrary::Open(error)) return nullptr;
    // The constructor is private, so make_unique cannot reach it. An early return below destroys
    // the half-built canvas, whose destructor checks each handle before freeing it.
    std::unique_ptr<Canvas> canvas(new Canvas());
    canvas->size_ = size;
    canvas->surface_ = Sdl().CreateRGBSurfaceWithFormat(0, static_cast<int>(size.x), static_cast<int>(size.y),
                                                        32, SDL_PIXELFORMAT_ARGB8888);
    if (!canvas->surface_) {
        error = std::string("offscreen surface: ") + Sdl().GetError();
        return nullptr;
    }
    // The renderer draws straight into surface_'s pixels, so the surface must outlive it. window_
    // and target_ stay null, which is how the other methods recognise an offscreen canvas.
    canvas->renderer_ = Sdl().CreateSoftwareRenderer(canvas->surface_);
    if (!canvas->renderer_) {
        error = std::string("software renderer: ") + Sdl().GetError();
        return nullptr;
    }
    if (!canvas->Setup(assets, error)) return nullptr;
    return canvas;
}

std::unique_ptr<Canvas> Canvas::ForWindow(SDL_Window* window, Vec2 size, const Assets& assets,
                                          std::string& error, std::unique_ptr<FontLibrary> fonts,
                                          std::unique_ptr<RasterCache> rasterCache) {
    std::unique_ptr<Canvas> canvas(new Canvas());
    canvas->size_ = size;
    canvas->window_ = window;
    // Measuring frames wants the time a frame takes, not the wait for the display (which a
    // software renderer simulates by sleeping in its present).
    canvas->measuring_ = std::getenv("TAMARIND_FRAME_TIMES") != nullptr;
    const Uint32 vsync = canvas->measuring_ ? 0 : SDL_RENDERER_PRESENTVSYNC;
    // A software renderer draws into the window's surface. SDL would show that surface through an
    // OpenGL texture, which without a GPU loads Mesa's LLVM rasteriser (about 90 MB resident, and
    // slower than the plain X11 shared-memory copy it replaces). SDL_FRAMEBUFFER_ACCELERATION in
    // the environment still wins.
    Sdl().SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    canvas->renderer_ =
        Sdl().CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | vsync | SDL_RENDERER_TARGETTEXTURE);
    if (!canvas->renderer_) canvas->renderer_ = Sdl().CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!canvas->renderer_) {
        error = std::string("renderer: ") + Sdl().GetError();
        return nullptr;
    }
    canvas->target_ =
        Sdl().CreateTexture(canvas->renderer_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET,
                            static_cast<int>(size.x), static_cast<int>(size.y));
    if (!canvas->target_) {
        error = std::string("canvas texture: ") + Sdl().GetError();
        return nullptr;
    }
    Sdl().SetTextureScaleMode(canvas->target_, SDL_ScaleModeLinear);
    SDL_RendererInfo info;
    // Asked of the renderer that was really made, since it may be the fallback. If the query fails
    // the answer is false, and Present then copies the canvas every time.
    canvas->keepsWindowPixels_ =
        Sdl().GetRendererInfo(canvas->renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    if (!canvas->Setup(assets, error, std::move(fonts), std::move(rasterCache))) return nullptr;
    return canvas;
}

bool Canvas::Setup(const Assets& assets, std::string& error, std::unique_ptr<FontLibrary> fonts,
                   std::unique_ptr<RasterCache> rasterCache) {
    // Checked even when a ready-made `fonts` is passed, so `assets` has to name the face in either
    // case.
    if (assets.font.file.empty()) {
        error = assets.fontError.empty() ? "no font to draw text with" : assets.fontError;
        return false;
    }
    if (!SdlSubsystems::EnsureText(error)) return false;
    fonts_ = fonts ? std::move(fonts) : std::make_unique<FontLibrary>(assets.font);
    images_ = rasterCache ? std::make_unique<ImageLibrary>(renderer_, assets.artRoot, std::move(rasterCache))
                          : std::make_unique<ImageLibrary>(renderer_, assets.artRoot, assets.rasterCache);
    painter_ = std::make_unique<SdlPainter>(renderer_, *fonts_, *images_);
    // SDL keeps `this` as a raw pointer, so the watch comes last, when Setup can no longer fail. A
    // set painter_ tells the destructor that there is a watch to remove.
    Sdl().AddEventWatch(&Canvas::WatchTargets, this);
    return true;
}

// SDL calls this while an event is being queued, so it only raises flags for the next Render and
// Present to act on. SDL ignores what a watch returns.
int Canvas::WatchTargets(void* self, SDL_Event* event) {
    auto* canvas = static_cast<Canvas*>(self);
    // Some drivers lose what render targets held; the next frame paints everything.
    if (event->type == SDL_RENDER_TARGETS_RESET || event->type == SDL_RENDER_DEVICE_RESET)
        canvas->repaintAll_ = canvas->windowChanged_ = true;
    // Uncovered, resized or shown again: the window needs the canvas copied to it anew.
    if (event->type == SDL_WINDOWEVENT && canvas->window_ &&
        event->window.windowID == Sdl().GetWindowID(canvas->window_) &&
        event->window.event != SDL_WINDOWEVENT_MOVED)
        canvas->windowChanged_ = true;
    return 0;
}

// The order matters: the watch goes first, so no event reaches a dying canvas; then the painter,
// which refers to the image library; then what was made with the renderer, before the renderer
// itself; and last the surface it draws into. fonts_ goes after the body, as a member.
Canvas::~Canvas() {
    if (painter_) Sdl().DelEventWatch(&Canvas::WatchTargets, this);
    painter_.reset();
    images_.reset();
    if (target_) Sdl().DestroyTexture(target_);
    if (renderer_) Sdl().DestroyRenderer(renderer_);
    if (surface_) Sdl().FreeSurface(surface_);
}

void Canvas::Render(const engine::ui::Stage& stage, engine::ui::Color background) {
    const Uint64 start = Sdl().GetPerformanceCounter();
    if (target_) Sdl().SetRenderTarget(renderer_, target_);
    painter_->BeginFrame();
    stage.Draw(*painter_);
    const SDL_Color back{Byte(background.r), Byte(background.g), Byte(background.b), 255};
    repaintedPixels_ = painter_->EndFrame(back, repaintAll_);
    // Only raised here and lowered by Present, so a changed frame followed by an unchanged one
    // still gets copied when Present comes after both.
    if (repaintedPixels_ > 0) canvasChanged_ = true;
    repaintAll_ = false;
    // Offscreen nothing is presented, so SDL's batched commands are carried out here; otherwise
    // surface_ could lack them when SavePng writes it, and the time taken below would miss them.
    if (!target_) Sdl().RenderFlush(renderer_);
    renderMilliseconds_ = MillisecondsSince(start);
    // A window's frame is counted in Present instead, with the time of showing it added.
    if (!window_) frameTimes_.Add(renderMilliseconds_, repaintedPixels_ > 0);
}

Rect Canvas::Letterbox() const {
    int w = 0, h = 0;
    if (window_) Sdl().GetRendererOutputSize(renderer_, &w, &h);
    // Callers divide by the box's size, so an unknown or empty output answers the canvas's own
    // rectangle, never a zero-sized one from the output.
    if (w <= 0 || h <= 0) return {0, 0, size_.x, size_.y};
    // The smaller ratio lets the whole canvas fit. For 720 × 1280 in an output of 1920 × 1080 it
    // is min(2.67, 0.84375), so 607.5 × 1080 is shown at x = 656.25, y = 0.
    const float scale = std::min(static_cast<float>(w) / size_.x, static_cast<float>(h) / size_.y);
    const float shownW = size_.x * scale, shownH = size_.y * scale;
    return {(static_cast<float>(w) - shownW) * 0.5f, (static_cast<float>(h) - shownH) * 0.5f, shownW, shownH};
}

void Canvas::Present() {
    if (!window_) return;
    const Uint64 start = Sdl().GetPerformanceCounter();
    Sdl().SetRenderTarget(renderer_, nullptr);
    // A software renderer's window keeps its pixels: an unchanged frame in an undisturbed
    // window is shown again as it is (the present still paces the loop).
    if (!keepsWindowPixels_ || canvasChanged_ || windowChanged_) {
        // Clearing to black makes the bars around the letterbox, and SDL does not promise what a
        // back buffer holds after a present.
        Sdl().SetRenderDrawColor(renderer_, 0, 0, 0, 255);
        Sdl().RenderClear(renderer_);
        const Rect box = Letterbox();
        const SDL_FRect dst{box.x, box.y, box.w, box.h};
        Sdl().RenderCopyF(renderer_, target_, nullptr, &dst);
        canvasChanged_ = windowChanged_ = false;
    }
    Sdl().RenderPresent(renderer_);
    frameTimes_.Add(renderMilliseconds_ + MillisecondsSince(start), repaintedPixels_ > 0);
    // Already counted: a second Present without a Render between them must not add the same
    // drawing time again.
    renderMilliseconds_ = 0;
    if (measuring_) {
        // Keep to 60 frames a second, as the display would, outside the measured time.
        const double left = 1000.0 / 60 - MillisecondsSince(lastPresent_);
        // lastPresent_ is 0 before the first present, when there is nothing to wait for. With 10
        // ms gone, 6.67 are left and the cast makes it 6.
        if (left > 0 && lastPresent_ != 0) Sdl().Delay(static_cast<Uint32>(left));
        lastPresent_ = Sdl().GetPerformanceCounter();
    }
}

bool Canvas::SavePng(const std::filesystem::path& file, std::string& error) {
    if (std::getenv("TAMARIND_FRAME_TIMES"))
        engine::Log::Info("Frames before {}: {}", file.filename().string(),
                          FrameTimes::Describe(frameTimes_.Take()));
    // Offscreen the surface itself is written and stays the canvas's; a window's texture is first
    // read into a temporary surface, which `owned` marks for freeing.
    SDL_Surface* shot = surface_;
    bool owned = false;
    if (!shot) {
        shot = Sdl().CreateRGBSurfaceWithFormat(0, static_cast<int>(size_.x), static_cast<int>(size_.y), 32,
                                                SDL_PIXELFORMAT_ARGB8888);
        if (!shot) return error = Sdl().GetError(), false;
        owned = true;
        // Reading takes the current render target, which Present leaves at the window. Set back to
        // the texture, the picture has the canvas's size and no letterbox bars.
        Sdl().SetRenderTarget(renderer_, target_);
        if (Sdl().RenderReadPixels(renderer_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) !=
            0) {
            error = std::string("reading the canvas: ") + Sdl().GetError();
            Sdl().FreeSurface(shot);
            return false;
        }
    }
    std::string reason;
    const ImageCodecs* img = ImageCodecs::Open(reason);
    const int result = img ? img->SavePNG(shot, file.c_str()) : -1;
    if (result != 0) error = "writing " + file.string() + ": " + (img ? Sdl().GetError() : reason);
    if (owned) Sdl().FreeSurface(shot);
    return result == 0;
}

// Reports what the renderer got, which may differ from what ForWindow requested; offscreen nothing
// waits, so false.
bool Canvas::vsync() const {
    SDL_RendererInfo info;
    return window_ && Sdl().GetRendererInfo(renderer_, &info) == 0 &&
           (info.flags & SDL_RENDERER_PRESENTVSYNC) != 0;
}

Vec2 Canvas::WindowToCanvas(Vec2 p) const {
    if (!window_) return p;
    // Mouse positions are in window points; the letterbox is in output pixels.
    int ww = 0, wh = 0, ow = 0, oh = 0;
    Sdl().GetWindowSize(window_, &ww, &wh);
    Sdl().GetRendererOutputSize(renderer_, &ow, &oh);
    // For a window of 360 × 640 points with 720 × 1280 output pixels, the point (180, 320) becomes
    // the pixel (360, 640).
    if (ww > 0 && wh > 0) p = {p.x * static_cast<float>(ow) / ww, p.y * static_cast<float>(oh) / wh};
    const Rect box = Letterbox();
    // Not clamped: a point on the bars lands outside the canvas, with a negative x or y on the
    // left or top one.
    return {(p.x - box.x) * size_.x / box.w, (p.y - box.y) * size_.y / box.h};
}

Rect Canvas::CanvasToWindow(const Rect& r) const {
    if (!window_) return r;
    int ww = 0, wh = 0, ow = 0, oh = 0;
    Sdl().GetWindowSize(window_, &ww, &wh);
    Sdl().GetRendererOutputSize(renderer_, &ow, &oh);
    const Rect box = Letterbox();
    const float sx = box.w / size_.x, sy = box.h / size_.y;
    // Output pixels back to window points, the inverse of WindowToCanvas's first step; an output
    // size of 0 counts as a ratio of 1 to avoid dividing by it.
    const float px = ow > 0 ? static_cast<float>(ww) / ow : 1, py = oh > 0 ? static_cast<float>(wh) / oh : 1;
    return {(box.x + r.x * sx) * px, (box.y + r.y * sy) * py, r.w * sx * px, r.h * sy * py};
}

}  // namespace engine::render
