/*
 * Moves a progress value between 0 and 1 as time is fed in, eases it and writes the resulting
 * value to the node. Play or Restart sets the direction and the delay, Advance uses up the delay
 * before it moves the progress, and Sample does the writing.
 */
#include "engine/ui/Tween.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Node.h"

namespace engine::ui {

namespace {
float Eased(Tween::Ease ease, float t) {
    switch (ease) {
        case Tween::Ease::In:
            return t * t;
        case Tween::Ease::Out:
            return t * (2 - t);
        case Tween::Ease::InOut:
            // Both halves give 0.5 at t = 0.5, so the curve has no jump.
            return t < 0.5f ? 2 * t * t : -1 + (4 - 2 * t) * t;
        case Tween::Ease::Linear:
            break;
    }
    return t;
}
}  // namespace

void Tween::Play(bool forward) {
    if (playing_ && forward_ == forward) return;
    forward_ = forward;
    playing_ = true;
    delayLeft_ = delay;
}

void Tween::ResetToBeginning() {
    progress_ = forward_ ? 0.0 : 1.0;
    delayLeft_ = delay;
    Sample(static_cast<float>(progress_));
}

void Tween::Restart(bool forward) {
    forward_ = forward;
    ResetToBeginning();
    playing_ = true;
}

void Tween::Advance(double dt) {
    if (!playing_ || dt < 0) return;
    if (delayLeft_ > 0) {
        const double used = std::min(delayLeft_, dt);
        delayLeft_ -= used;
        // What is left of the frame after the delay goes into the animation: a delay of 0.1 and a
        // step of 0.15 leave 0.05.
        dt -= used;
        if (delayLeft_ < 1e-9) delayLeft_ = 0;
        // Nothing is sampled during the delay, so the node keeps its present value.
        if (delayLeft_ > 0) return;
    }
    const double end = forward_ ? 1.0 : 0.0;
    // A zero duration cannot be divided by, so the play jumps to its end.
    if (duration <= 0) {
        progress_ = end;
    } else {
        const double step = dt / duration;
        progress_ = std::clamp(progress_ + (forward_ ? step : -step), 0.0, 1.0);
        // Frame times summed in floating point land a hair short of the end.
        if (std::abs(progress_ - end) < 1e-9) progress_ = end;
    }
    Sample(static_cast<float>(progress_));
    if (progress_ == end) {
        // Cleared before the callback, so that a play started in it is not stopped here.
        playing_ = false;
        // The callback may replay or delete this tween's node: work from a copy.
        if (auto finished = onFinished) finished();
    }
}

void Tween::Sample(float factor) {
    const float t = Eased(ease, std::clamp(factor, 0.f, 1.f));
    std::array<float, 4> v;
    for (size_t i = 0; i < 4; ++i) v[i] = from[i] + (to[i] - from[i]) * t;
    Node& node = *target_;
    switch (kind_) {
        case Kind::Position:
            node.position = {v[0], v[1]};
            break;
        case Kind::Scale:
            node.scale = {v[0], v[1]};
            break;
        case Kind::Rotation:
            node.rotation = v[0];
            break;
        case Kind::Alpha:
            node.opacity = v[0];
            break;
        case Kind::Color:
            node.tint = {v[0], v[1], v[2], v[3]};
            break;
        case Kind::Fill:
            node.SetFill(v[0]);
            break;
    }
}

}  // namespace engine::ui
