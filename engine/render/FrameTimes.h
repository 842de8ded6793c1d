#pragma once

#include <cstddef>
#include <string>
#include <vector>

namespace engine::render {

// How long the canvas took to draw and show each frame (wall time, for the
// designers' frame-time figures; nothing in the game reads it). Summaries are
// taken between screenshots, so a script can measure one screen at a time.
class FrameTimes {
public:
    struct Summary {
        size_t frames = 0;
        size_t repainted = 0;                   // frames that painted something
        double median = 0, p99 = 0, worst = 0;  // milliseconds
    };

    void Add(double milliseconds, bool repainted);
    Summary Take();  // the frames since the last Take, then starts afresh
    static std::string Describe(const Summary& summary);

private:
    static constexpr size_t kMaxFrames = 1 << 16;  // about 18 minutes at 60 frames a second
    std::vector<double> frames_;
    size_t repainted_ = 0;
};

}  // namespace engine::render
