#pragma once

#include <vector>

#include "engine/ui/Tween.h"

namespace engine::ui {

// Tweens played together, such as a popup's open animations. Flows wait for
// Longest(): the longest duration plus delay among them.
class TweenGroup {
public:
    TweenGroup() = default;
    explicit TweenGroup(std::vector<Tween*> tweens) : tweens_(std::move(tweens)) {}

    void Add(Tween* tween) {
        if (tween) tweens_.push_back(tween);
    }
    void PlayForward();
    void PlayReverse();
    void ResetToBeginning();
    void Restart(bool forward = true);

    // The longest duration plus delay (0 for no tweens).
    double Longest() const { return Longest(tweens_); }
    static double Longest(const std::vector<Tween*>& tweens);

    const std::vector<Tween*>& tweens() const { return tweens_; }

private:
    std::vector<Tween*> tweens_;
};

}  // namespace engine::ui
