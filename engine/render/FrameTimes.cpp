/*
 * Collects frame durations and reduces them to a median, a 99th percentile and a worst value;
 * taking a summary sorts the samples in place, then empties them.
 */
#include "engine/render/FrameTimes.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace engine::render {

void FrameTimes::Add(double milliseconds, bool repainted) {
    if (frames_.size() >= kMaxFrames) return;
    frames_.push_back(milliseconds);
    if (repainted) ++repainted_;
}

FrameTimes::Summary FrameTimes::Take() {
    Summary s;
    s.frames = frames_.size();
    s.repainted = repainted_;
    repainted_ = 0;
    if (!frames_.empty()) {
        std::sort(frames_.begin(), frames_.end());
        // Nearest rank: with 10 frames, 0.5 gives index ceil(5) - 1 = 4 and 0.99 gives ceil(9.9) -
        // 1 = 9. An empty list would wrap below zero, hence the check above.
        const auto at = [&](double q) {
            return frames_[std::min(frames_.size() - 1,
                                    static_cast<size_t>(std::ceil(q * frames_.size())) - 1)];
        };
        s.median = at(0.5);
        s.p99 = at(0.99);
        s.worst = frames_.back();
    }
    frames_.clear();
    return s;
}

std::string FrameTimes::Describe(const Summary& s) {
    return fmt::format("{} frames ({} repainted), median {:.2f} ms, p99 {:.2f} ms, worst {:.2f} ms", s.frames,
                       s.repainted, s.median, s.p99, s.worst);
}

}  // namespace engine::render
