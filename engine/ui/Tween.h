#pragma once

#include <array>
#include <functional>
#include <string>

#include "engine/ui/Color.h"
#include "engine/ui/Vec2.h"

namespace engine::ui {

class Node;

// Animates one property of its node from `from` to `to` over `duration`
// seconds of game time, after `delay` seconds. Played forward it moves its
// factor from 0 towards 1, in reverse from 1 towards 0, each time starting
// where it stands; the delay is waited at the start of every play. A play that
// reaches its end calls `onFinished`.
//
// Tweens advance only through Advance (the stage does it every frame with the
// runtime's frame time), so tests step them exactly.
class Tween {
public:
    enum class Kind { Position, Scale, Rotation, Alpha, Color, Fill };
    enum class Ease { Linear, In, Out, InOut };

    Tween(Node& target, Kind kind) : target_(&target), kind_(kind) {}
    Tween(const Tween&) = delete;
    Tween& operator=(const Tween&) = delete;

    std::string name;
    std::array<float, 4> from{};
    std::array<float, 4> to{};
    double duration = 0.3;
    double delay = 0;
    Ease ease = Ease::Linear;
    std::function<void()> onFinished;

    Tween& SetFrom(float v) { return from = {v, 0, 0, 0}, *this; }
    Tween& SetTo(float v) { return to = {v, 0, 0, 0}, *this; }
    Tween& SetFrom(Vec2 v) { return from = {v.x, v.y, 0, 0}, *this; }
    Tween& SetTo(Vec2 v) { return to = {v.x, v.y, 0, 0}, *this; }
    Tween& SetFrom(Color c) { return from = {c.r, c.g, c.b, c.a}, *this; }
    Tween& SetTo(Color c) { return to = {c.r, c.g, c.b, c.a}, *this; }
    Tween& SetTiming(double seconds, double delaySeconds = 0) {
        duration = seconds, delay = delaySeconds;
        return *this;
    }

    void PlayForward() { Play(true); }
    void PlayReverse() { Play(false); }
    // Starts playing in a direction; continuing a play in the same direction changes nothing.
    void Play(bool forward);
    // Back to the start of the current direction (factor 0 forward, 1 in
    // reverse), applied at once; the next play waits its delay again.
    void ResetToBeginning();
    // Plays from the beginning in a direction (forward: from factor 0).
    void Restart(bool forward = true);
    void Stop() { playing_ = false; }
    void Advance(double dt);
    // Applies the value at a factor (0...1) to the node.
    void Sample(float factor);

    Kind kind() const { return kind_; }
    Node& target() const { return *target_; }
    bool playing() const { return playing_; }
    bool forward() const { return forward_; }
    float factor() const { return static_cast<float>(progress_); }
    // What a caller waits for one play from end to end.
    double TotalTime() const { return duration + delay; }

private:
    Node* target_;
    Kind kind_;
    bool playing_ = false;
    bool forward_ = true;
    double progress_ = 0;
    double delayLeft_ = 0;
};

}  // namespace engine::ui
