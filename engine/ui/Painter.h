#pragma once

#include <string>

#include "engine/ui/Color.h"
#include "engine/ui/Rect.h"
#include "engine/ui/TextMeasure.h"
#include "engine/ui/Transform2D.h"

namespace engine::ui {

struct ImageOptions {
    bool flipX = false;
    bool flipY = false;
    int quarterTurns = 0;     // clockwise, applied before the flips
    Rect source{0, 0, 1, 1};  // the part of the image drawn, as fractions of it
};

// What nodes draw with. The renderer implements it; widgets describe shapes in
// their own coordinates and pass their world transform, so nothing in the
// scene graph knows how pixels are made.
class Painter {
public:
    virtual ~Painter() = default;
    // Nothing when text cannot be measured (then labels draw nothing).
    virtual TextMeasure* Measure() = 0;
    virtual void FillRect(const Transform2D& world, const Rect& local, Color color) = 0;
    virtual void DrawImage(const std::string& name, const Transform2D& world, const Rect& local, Color color,
                           const ImageOptions& options) = 0;
    // One line of text at its natural size with its top-left at `origin` (local coordinates).
    virtual void DrawText(const std::string& text, int pixelSize, const Transform2D& world, Vec2 origin,
                          Color color) = 0;
    // Clips drawing to a canvas rectangle until the matching PopClip (nested clips intersect).
    virtual void PushClip(const Rect& canvasRect) = 0;
    virtual void PopClip() = 0;
};

}  // namespace engine::ui
