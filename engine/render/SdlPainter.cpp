/*
 * Collects a frame's drawing as commands and repaints just the areas that changed since the frame
 * before. Images, texts and rotated fills go through Copy, plain fills straight to Record, which
 * stores the current clip with the command. Nothing is drawn until EndFrame, so textures a command
 * names have to live until then. EndFrame gets the damaged areas, replays the commands over each
 * and swaps the two lists. The order is BeginFrame, the draw calls, EndFrame.
 */
#include "engine/render/SdlPainter.h"

#include <algorithm>
#include <cmath>

#include "engine/render/SdlLibrary.h"
#include "engine/render/TtfLibrary.h"

namespace engine::render {

using engine::ui::Color;
using engine::ui::Rect;
using engine::ui::Transform2D;
using engine::ui::Vec2;

namespace {
constexpr size_t kMaxTexts = 4096;
constexpr uint64_t kStaleFrames = 600;

Uint8 Byte(float v) {
    // Rounds to nearest after clamping: 0.5 gives 127.5 and so 128, and 1.7 gives 255.
    return static_cast<Uint8>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}
}  // namespace

SdlPainter::SdlPainter(SDL_Renderer* renderer, FontLibrary& fonts, ImageLibrary& images)
    : renderer_(renderer), fonts_(fonts), images_(images) {
    // A 1×1 white texture turns filled rectangles into texture copies, which rotate.
    if (SDL_Surface* s = Sdl().CreateRGBSurfaceWithFormat(0, 1, 1, 32, SDL_PIXELFORMAT_ARGB8888)) {
        // White, so that colour modulation yields the fill's colour unchanged. If the texture
        // cannot be created, Copy returns on the null pointer and rotated fills are not drawn.
        Sdl().FillRect(s, nullptr, 0xFFFFFFFFu);
        white_ = Sdl().CreateTextureFromSurface(renderer_, s);
        Sdl().FreeSurface(s);
        if (white_) Sdl().SetTextureBlendMode(white_, SDL_BLENDMODE_BLEND);
    }
}

// Destroying an SDL renderer frees its textures too, so the painter has to go first.
SdlPainter::~SdlPainter() {
    for (auto& [key, t] : texts_) Sdl().DestroyTexture(t.texture);
    if (white_) Sdl().DestroyTexture(white_);
}

void SdlPainter::BeginFrame() {
    if (++frameNumber_ == 2) fonts_.EndFirstFrame();
    clips_.clear();
    frame_.Clear();
    images_.BeginFrame();
    // Done before any command is recorded, so this frame's list cannot hold a text texture
    // destroyed here.
    if (texts_.size() > kMaxTexts) DropStaleTexts();
}

size_t SdlPainter::EndFrame(SDL_Color background, bool full) {
    // The target's size: a GPU renderer answers the window's as its output size.
    int w = 0, h = 0;
    if (SDL_Texture* target = Sdl().GetRenderTarget(renderer_))
        Sdl().QueryTexture(target, nullptr, nullptr, &w, &h);
    else
        Sdl().GetRendererOutputSize(renderer_, &w, &h);
    const SDL_Rect canvas{0, 0, w, h};
    // A dropped image counts like a dropped text: previous_ may still name the destroyed texture,
    // so the comparison with it is skipped.
    if (images_.drops() != imageDrops_) texturesDropped_ = true, imageDrops_ = images_.drops();
    // Alpha is left out because Replay paints the background with 255.
    const bool sameBackground = background.r == previousBackground_.r &&
                                background.g == previousBackground_.g &&
                                background.b == previousBackground_.b;
    std::vector<SDL_Rect> damage;
    if (full || texturesDropped_ || !sameBackground)
        damage.push_back(canvas);
    else
        damage = frame_.Damage(previous_, canvas);
    size_t pixels = 0;
    for (const SDL_Rect& area : damage) {
        Replay(area, background);
        pixels += static_cast<size_t>(area.w) * static_cast<size_t>(area.h);
    }
    Sdl().RenderSetClipRect(renderer_, nullptr);
    previous_.swap(frame_);
    previousBackground_ = background;
    texturesDropped_ = false;
    return pixels;
}

void SdlPainter::Replay(const SDL_Rect& area, SDL_Color background) {
    const auto& commands = frame_.commands();
    // Whatever lies under an opaque command that covers the area cannot show.
    const int first = frame_.CoveringCommand(area);
    Sdl().RenderSetClipRect(renderer_, &area);
    // A negative index means no command hides what lies below, so the old pixels are first
    // overwritten with the background.
    if (first < 0) {
        Sdl().SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
        Sdl().SetRenderDrawColor(renderer_, background.r, background.g, background.b, 255);
        Sdl().RenderFillRect(renderer_, &area);
    }
    for (size_t i = static_cast<size_t>(std::max(first, 0)); i < commands.size(); ++i) {
        const auto& c = commands[i];
        // (An empty clip would mean "no clip" to SDL: such commands are skipped.)
        SDL_Rect clip = area;
        if (!Sdl().HasIntersection(&c.bounds, &area)) continue;
        if (c.clipped && !Sdl().IntersectRect(&c.clip, &area, &clip)) continue;
        Sdl().RenderSetClipRect(renderer_, &clip);
        if (!c.texture) {
            Sdl().SetRenderDrawBlendMode(renderer_, c.blend);
            Sdl().SetRenderDrawColor(renderer_, c.color.r, c.color.g, c.color.b, c.color.a);
            Sdl().RenderFillRectF(renderer_, &c.target);
            continue;
        }
        // Colour, alpha and blend mode are stored on the texture, which several commands may
        // share, so they are set before each copy.
        Sdl().SetTextureColorMod(c.texture, c.color.r, c.color.g, c.color.b);
        Sdl().SetTextureAlphaMod(c.texture, c.color.a);
        Sdl().SetTextureBlendMode(c.texture, c.blend);
        // A source width of 0 stands for the whole texture; Copy records parts as at least 1 pixel
        // wide to keep the two apart.
        Sdl().RenderCopyExF(renderer_, c.texture, c.source.w > 0 ? &c.source : nullptr, &c.target, c.degrees,
                            nullptr, static_cast<SDL_RendererFlip>(c.flip));
    }
}

void SdlPainter::Record(DisplayList::Command command) {
    if (!clips_.empty()) {
        const Rect& c = clips_.back();
        // Rounded outwards so partly covered edge pixels stay in: 10.4 to 20.2 becomes 10 to 21,
        // 11 pixels wide.
        const int x0 = static_cast<int>(std::floor(c.x)), y0 = static_cast<int>(std::floor(c.y));
        const int x1 = static_cast<int>(std::ceil(c.Right())), y1 = static_cast<int>(std::ceil(c.Bottom()));
        if (x1 <= x0 || y1 <= y0) return;  // clipped away
        command.clip = {x0, y0, x1 - x0, y1 - y0};
        command.clipped = true;
    }
    frame_.Add(command);
}

void SdlPainter::DropStaleTexts() {
    for (auto it = texts_.begin(); it != texts_.end();) {
        // At frame 1000 a text last used at frame 399 goes and one from frame 400 stays. Above
        // 8192 entries age no longer matters, and texts go in iteration order until 8192 remain.
        if (frameNumber_ - it->second.lastFrame > kStaleFrames || texts_.size() > kMaxTexts * 2) {
            Sdl().DestroyTexture(it->second.texture);
            it = texts_.erase(it);
            texturesDropped_ = true;
        } else {
            ++it;
        }
    }
}

void SdlPainter::Copy(SDL_Texture* texture, const Rect* source, const Transform2D& world, const Rect& local,
                      Color color, bool flipX, bool flipY, int quarterTurns) {
    if (!texture || color.a <= 0 || local.w <= 0 || local.h <= 0) return;
    const auto parts = world.Decompose();
    const float sx = std::fabs(parts.scale.x), sy = std::fabs(parts.scale.y);
    if (sx <= 0 || sy <= 0) return;
    // A mirrored world turns into a texture flip, since the size below uses absolute scales.
    if (parts.scale.x < 0) flipX = !flipX;
    const bool odd = quarterTurns % 2 != 0;
    if (odd) std::swap(flipX, flipY);  // a mirror after a quarter turn is the other mirror before it
    const Vec2 center = world.Apply(local.Center());
    // SDL rotates the texture's own box about its centre: give it the unturned extent.
    const float w = (odd ? local.h : local.w) * sx, h = (odd ? local.w : local.h) * sy;
    DisplayList::Command c;
    c.texture = texture;
    // A 100 × 40 box with one quarter turn is handed over as 40 × 100 about the same centre; the
    // 90 degrees then make it 100 × 40 again.
    c.target = {center.x - w * 0.5f, center.y - h * 0.5f, w, h};
    c.color = {Byte(color.r), Byte(color.g), Byte(color.b), Byte(color.a)};
    c.degrees = parts.degrees + 90.0 * quarterTurns;
    // The remainder is the distance to the nearest multiple of 90, so 89.995 and 180 pass while 45
    // fails.
    const bool square = std::fabs(std::remainder(c.degrees, 90.0)) < 0.01;
    // Without blending the copy replaces what lies beneath, so a texture or tint with transparency
    // must blend.
    c.blend = ImageLibrary::IsOpaque(texture) && c.color.a == 255 && square ? SDL_BLENDMODE_NONE
                                                                            : SDL_BLENDMODE_BLEND;
    c.flip = (flipX ? SDL_FLIP_HORIZONTAL : 0) | (flipY ? SDL_FLIP_VERTICAL : 0);
    if (source)
        c.source = {static_cast<int>(source->x), static_cast<int>(source->y),
                    std::max(1, static_cast<int>(source->w)), std::max(1, static_cast<int>(source->h))};
    Record(c);
}

void SdlPainter::FillRect(const Transform2D& world, const Rect& local, Color color) {
    const auto parts = world.Decompose();
    if (std::fabs(parts.degrees) < 0.01f) {
        // Unrotated: a plain fill, the cheapest thing a software renderer does.
        const Vec2 a = world.Apply({local.x, local.y}), b = world.Apply({local.Right(), local.Bottom()});
        // A mirrored scale can put b left of or above a, so the corner is the minimum: x values 30
        // and 10 give a box from 10, 20 wide.
        const SDL_FRect r{std::min(a.x, b.x), std::min(a.y, b.y), std::fabs(b.x - a.x), std::fabs(b.y - a.y)};
        DisplayList::Command c;
        c.target = r;
        c.color = {Byte(color.r), Byte(color.g), Byte(color.b), Byte(color.a)};
        // An opaque fill needs no blending, which the software renderer does per pixel.
        c.blend = c.color.a == 255 ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND;
        Record(c);
        return;
    }
    Copy(white_, nullptr, world, local, color, false, false, 0);
}

void SdlPainter::DrawImage(const std::string& name, const Transform2D& world, const Rect& local, Color color,
                           const engine::ui::ImageOptions& options) {
    const auto parts = world.Decompose();
    // Brings negative turns into 0 to 3: -1 gives 3.
    const int turns = ((options.quarterTurns % 4) + 4) % 4;
    const bool odd = turns % 2 != 0;
    // The whole image's drawn size (the source part may be a fraction of it).
    const float fullW = local.w / std::max(options.source.w, 0.001f),
                fullH = local.h / std::max(options.source.h, 0.001f);
    // A local width of 50 showing a source width of 0.5 means the whole image is 100 wide. The
    // floor of 0.001 avoids dividing by zero.
    const float shownW = fullW * std::fabs(parts.scale.x), shownH = fullH * std::fabs(parts.scale.y);
    // Rasterise in the image's own orientation, at the size it covers on the canvas.
    const int rasterW = static_cast<int>(std::lround(odd ? shownH : shownW));
    const int rasterH = static_cast<int>(std::lround(odd ? shownW : shownH));
    SDL_Texture* texture = images_.Texture(name, rasterW, rasterH);
    if (!texture) return;
    int tw = 0, th = 0;
    Sdl().QueryTexture(texture, nullptr, nullptr, &tw, &th);

    // Map the displayed part back to the texture: undo the flips, then the turns.
    float u0 = options.source.x, v0 = options.source.y, u1 = u0 + options.source.w,
          v1 = v0 + options.source.h;
    // Mirrors the range and keeps it ascending: 0 to 0.25 becomes 0.75 to 1.
    if (options.flipX) std::tie(u0, u1) = std::make_pair(1 - u1, 1 - u0);
    if (options.flipY) std::tie(v0, v1) = std::make_pair(1 - v1, 1 - v0);
    for (int i = 0; i < turns; ++i) {
        // A clockwise quarter turn took texture (x, y) to displayed (1 - y, x).
        const float nu0 = v0, nu1 = v1, nv0 = 1 - u1, nv1 = 1 - u0;
        // With one turn the displayed left half, u 0 to 0.5 and v 0 to 1, comes from the texture's
        // lower half: u 0 to 1, v 0.5 to 1.
        u0 = nu0, u1 = nu1, v0 = nv0, v1 = nv1;
    }
    const bool whole = u0 <= 0 && v0 <= 0 && u1 >= 1 && v1 >= 1;
    const Rect source{u0 * tw, v0 * th, (u1 - u0) * tw, (v1 - v0) * th};
    Copy(texture, whole ? nullptr : &source, world, local, color, options.flipX, options.flipY, turns);
}

const SdlPainter::TextTexture* SdlPainter::Text(const std::string& text, int pixelSize) {
    // One reused key: a steady frame looks its texts up without allocating.
    key_.clear();
    // The size goes in as fixed-width bytes before the text, so size 1 with "23" and size 12 with
    // "3" get different keys.
    key_.append(reinterpret_cast<const char*>(&pixelSize), sizeof pixelSize);
    key_ += text;
    if (auto it = texts_.find(key_); it != texts_.end()) {
        it->second.lastFrame = frameNumber_;
        return &it->second;
    }
    if (frameNumber_ == 1) fonts_.NoteFirstFrameText(text, pixelSize);
    SDL_Surface* surface = frameNumber_ == 1 ? fonts_.TakeAheadText(text, pixelSize) : nullptr;
    if (!surface) {
        TTF_Font* font = fonts_.Font(pixelSize);
        if (!font) return nullptr;
        // Rendered in white, so one texture serves all colours through the modulation in Replay.
        surface = Ttf().RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    }
    if (!surface) return nullptr;
    TextTexture t;
    t.texture = Sdl().CreateTextureFromSurface(renderer_, surface);
    t.width = surface->w;
    t.height = surface->h;
    t.lastFrame = frameNumber_;
    Sdl().FreeSurface(surface);
    // A failure is not cached, so the next draw of this text tries again.
    if (!t.texture) return nullptr;
    ++textsRasterised_;
    return &texts_.emplace(key_, t).first->second;
}

void SdlPainter::DrawText(const std::string& text, int pixelSize, const Transform2D& world, Vec2 origin,
                          Color color) {
    if (text.empty() || color.a <= 0) return;
    const TextTexture* t = Text(text, pixelSize);
    if (!t) return;
    // One text pixel is one local unit, so a scaled world stretches the finished texture instead
    // of rasterising anew.
    const Rect local{origin.x, origin.y, static_cast<float>(t->width), static_cast<float>(t->height)};
    Copy(t->texture, nullptr, world, local, color, false, false, 0);
}

void SdlPainter::PushClip(const Rect& canvasRect) {
    // Each entry is already cut by those beneath it, so Record needs the top one alone.
    clips_.push_back(clips_.empty() ? canvasRect : clips_.back().Intersect(canvasRect));
}

void SdlPainter::PopClip() {
    if (!clips_.empty()) clips_.pop_back();
}

}  // namespace engine::render
