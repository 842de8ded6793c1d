/*
 * Passes each playback call on to the held tweens in list order and measures how long a set of
 * them runs.
 */
#include "engine/ui/TweenGroup.h"

#include <algorithm>

namespace engine::ui {

void TweenGroup::PlayForward() {
    for (Tween* t : tweens_) t->PlayForward();
}

void TweenGroup::PlayReverse() {
    for (Tween* t : tweens_) t->PlayReverse();
}

void TweenGroup::ResetToBeginning() {
    for (Tween* t : tweens_) t->ResetToBeginning();
}

void TweenGroup::Restart(bool forward) {
    for (Tween* t : tweens_) t->Restart(forward);
}

// Skips null entries, since a list given here directly has not passed Add's check.
double TweenGroup::Longest(const std::vector<Tween*>& tweens) {
    double longest = 0;
    for (const Tween* t : tweens)
        if (t) longest = std::max(longest, t->TotalTime());
    return longest;
}

}  // namespace engine::ui
