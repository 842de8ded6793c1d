#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/render/FontLibrary.h"
#include "engine/render/ImageLibrary.h"
#include "engine/ui/Painter.h"

typedef struct SDL_Renderer SDL_Renderer;
typedef struct SDL_Texture SDL_Texture;

namespace engine::render {

// Draws the scene graph's shapes with an SDL renderer. Text is rasterised in
// white one run at a time and kept, so an unchanged text costs one texture
// copy per frame; its colour comes from the texture's colour modulation.
class SdlPainter : public engine::ui::Painter {
public:
    SdlPainter(SDL_Renderer* renderer, FontLibrary& fonts, ImageLibrary& images);
    ~SdlPainter() override;
    SdlPainter(const SdlPainter&) = delete;
    SdlPainter& operator=(const SdlPainter&) = delete;

    // Marks a frame, so texts not drawn for a while can be dropped.
    void BeginFrame();
    size_t cachedTexts() const { return texts_.size(); }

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
    void ApplyClip();
    void DropStaleTexts();

    SDL_Renderer* renderer_;
    FontLibrary& fonts_;
    ImageLibrary& images_;
    SDL_Texture* white_ = nullptr;
    std::unordered_map<std::string, TextTexture> texts_;  // key: size, NUL, text
    std::vector<engine::ui::Rect> clips_;
    uint64_t frame_ = 0;
};

}  // namespace engine::render
