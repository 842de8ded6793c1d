#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/DisplayList.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/ImageLibrary.h"
#include "engine/ui/Painter.h"

namespace engine::render {

// Draws the scene graph's shapes with an SDL renderer. A frame is first
// recorded as a display list; EndFrame then repaints only the rectangles where
// it differs from the previous frame's (the target keeps its pixels between
// frames). Text is rasterised in white one run at a time and kept; its colour
// comes from the texture's colour modulation.
class SdlPainter : public engine::ui::Painter {
public:
    SdlPainter(SDL_Renderer* renderer, FontLibrary& fonts, ImageLibrary& images);
    ~SdlPainter() override;
    SdlPainter(const SdlPainter&) = delete;
    SdlPainter& operator=(const SdlPainter&) = delete;

    // Starts recording a frame (texts not drawn for a while are dropped).
    void BeginFrame();
    // Paints what changed since the previous frame over `background`; answers the number of
    // pixels repainted. `full` repaints everything (the target lost its pixels).
    size_t EndFrame(SDL_Color background, bool full);
    size_t cachedTexts() const { return texts_.size(); }
    // Texts turned into pixels so far (a steady screen adds none).
    uint64_t textsRasterised() const { return textsRasterised_; }

    engine::ui::TextMeasure* Measure() override { return &fonts_; }
    void FillRect(const engine::ui::Transform2D& world, const engine::ui::Rect& local,
                  engine::ui::Color color) override;
    void DrawImage(const std::string& name, const engine::ui::Transform2D& world,
                   const engine::ui::Rect& local, engine::ui::Color color,
                   const engine::ui::ImageOptions& options) override;
    void DrawText(const std::string& text, int pixelSize, const engine::ui::Transform2D& world,
                  engine::ui::Vec2 origin, engine::ui::Color color) override;
    void PushClip(const engine::ui::Rect& canvasRect) override;
    void PopClip() override;

private:
    struct TextTexture {
        SDL_Texture* texture = nullptr;
        int width = 0, height = 0;
        uint64_t lastFrame = 0;
    };
    const TextTexture* Text(const std::string& text, int pixelSize);
    void Copy(SDL_Texture* texture, const engine::ui::Rect* source, const engine::ui::Transform2D& world,
              const engine::ui::Rect& local, engine::ui::Color color, bool flipX, bool flipY,
              int quarterTurns);
    void Record(DisplayList::Command command);
    void Replay(const SDL_Rect& area, SDL_Color background);
    void DropStaleTexts();

    SDL_Renderer* renderer_;
    FontLibrary& fonts_;
    ImageLibrary& images_;
    SDL_Texture* white_ = nullptr;
    std::unordered_map<std::string, TextTexture> texts_;  // key: the size's bytes, then the text
    std::string key_;
    std::vector<engine::ui::Rect> clips_;
    DisplayList frame_, previous_;
    bool texturesDropped_ = true;  // the previous list may name freed textures: repaint all
    SDL_Color previousBackground_{};
    uint64_t frameNumber_ = 0;
    uint64_t textsRasterised_ = 0;
    uint64_t imageDrops_ = 0;
};

}  // namespace engine::render
