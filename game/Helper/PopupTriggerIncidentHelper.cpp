/*
 * Runs a frame through its life: Init resets it, ShowTrigger starts the tweens and stores the tap
 * action, and then either a tap or the end of the countdown hides it. The public fields hold the
 * state and Apply copies them to whichever view nodes were found, so the logic also works without
 * a view. Delayed steps run on the runtime's clock and are tied to this object, and the hiding
 * steps also check a generation number that Init raises.
 */
#include "game/Helper/PopupTriggerIncidentHelper.h"

#include "engine/runtime/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Panel.h"

namespace Tamarind::Helper {

namespace {
// Seconds. This one stands in for the color tween's own length when the view has no such tween.
constexpr double kColorTime = 0.3;
constexpr double kFadeIn = 0.2;
constexpr double kFadeOut = 0.9;
engine::Runtime& Rt() {
    return engine::Runtime::Current();
}
}  // namespace

PopupTriggerIncidentHelper::~PopupTriggerIncidentHelper() {
    // Pending calls capture this object, so they must not outlive it.
    Rt().StopAll(this);
}

engine::ui::Color PopupTriggerIncidentHelper::NatureColor(const std::string& neutraility) {
    if (neutraility == "3") return {1, 0.92f, 0.016f, 1};
    if (neutraility == "1") return {0, 1, 0, 1};
    if (neutraility == "2") return {1, 0, 0, 1};
    // Any other text, the empty string included, gives the same blue that Init uses outside PvP.
    return {0, 0, 1, 1};
}

void PopupTriggerIncidentHelper::AttachView(engine::ui::Node* trigger) {
    root_ = trigger;
    if (!root_) return;
    frame_ = root_->Find("Frame");
    overlay_ = root_->Find("FrameObject");
    marker_ = root_->Find("PvpMarker");
    countdownLabel_ = root_->FindAs<engine::ui::Label>("Countdown");
    opponentLabel_ = root_->FindAs<engine::ui::Label>("Opponent");
    if (frame_) {
        colorTween_ = frame_->FindTween("color");
        alphaTween_ = frame_->FindTween("alpha");
    }
    if (auto* button = dynamic_cast<engine::ui::Button*>(overlay_)) button->onClick = [this] { OnClick(); };
    // Shows state that was set before the view was attached.
    Apply();
}

double PopupTriggerIncidentHelper::ColorTime() const {
    return colorTween_ ? colorTween_->TotalTime() : kColorTime;
}

void PopupTriggerIncidentHelper::Apply() {
    if (root_) root_->SetShown(shown);
    if (overlay_) overlay_->SetShown(overlayShown);
    if (marker_) marker_->SetShown(pvpMarker);
    if (countdownLabel_) countdownLabel_->SetText(countdownText);
    if (opponentLabel_) opponentLabel_->SetText(opponentText);
}

void PopupTriggerIncidentHelper::Init(bool isPvp, const std::string& opponentProfileName) {
    // Drops the countdown and hiding steps of the previous trigger, which would otherwise act on
    // the new one. For the same reason Init must come before ShowTrigger, not after it.
    Rt().StopAll(this);
    ++generation_;
    overlayShown = true;
    shown = true;
    pvpMarker = isPvp;
    opponentText = opponentProfileName.empty() ? std::string() : "對手: " + opponentProfileName;
    countdownText.clear();
    targetColor = isPvp ? engine::ui::Color{1, 0, 0, 1} : blue;
    if (colorTween_) {
        colorTween_->ResetToBeginning();
        colorTween_->SetTo(targetColor);
    }
    if (alphaTween_) {
        alphaTween_->SetFrom(0.0f).SetTo(1.0f).SetTiming(kFadeIn);
        alphaTween_->ResetToBeginning();
    }
    Apply();
}

void PopupTriggerIncidentHelper::ShowTrigger(std::function<void()> tapAction, engine::ui::Color color,
                                             int countdownInSecond, std::function<void()> timesupCallback) {
    if (colorTween_) colorTween_->PlayForward();
    if (alphaTween_) alphaTween_->PlayForward();
    action = std::move(tapAction);
    frameColor = color;
    // With zero or less there is no time limit: the frame waits for a tap and timesupCallback is
    // not kept.
    if (countdownInSecond > 0) Countdown(countdownInSecond, std::move(timesupCallback));
}

void PopupTriggerIncidentHelper::OnClick() {
    if (!action) return;  // already tapped, or timed out
    // The tap wins over the time limit, so the timeout callback no longer runs.
    Rt().Cancel(countdownCall_);
    ChangeColorByNature();
}

void PopupTriggerIncidentHelper::ChangeColorByNature() {
    targetColor = frameColor;
    if (colorTween_) {
        colorTween_->SetTo(frameColor);
        colorTween_->Restart(true);
    }
    overlayShown = false;
    Apply();
    // The action may open another trigger at once: it runs after the tap's own state is set.
    auto run = std::move(action);
    // A moved-from function has no defined content; clearing it makes OnClick's check reliable for
    // a second tap.
    action = nullptr;
    const int generation = generation_;
    // Scheduled before the action runs, so that an Init inside the action cancels it. With the
    // default times the frame is hidden 0.3 + 0.9 = 1.2 seconds after the tap.
    disableCall_ = Rt().After(this, ColorTime(), [this, generation] {
        if (generation == generation_) DisableFrameEffect();
    });
    if (run) run();
}

void PopupTriggerIncidentHelper::DisableFrameEffect() {
    if (colorTween_) colorTween_->Stop();
    if (alphaTween_) {
        alphaTween_->SetFrom(0.0f).SetTo(1.0f).SetTiming(kFadeOut);
        alphaTween_->Restart(false);
    }
    const int generation = generation_;
    // Waits as long as the alpha tween's new timing before hiding the frame.
    Rt().After(this, kFadeOut, [this, generation] {
        if (generation == generation_) DisableFrameObject();
    });
}

void PopupTriggerIncidentHelper::DisableFrameObject() {
    action = nullptr;
    shown = false;
    Apply();
}

// Each call shows one number and schedules the next. From 3 it shows 3, 2, 1 and 0 for a second
// each, then the call with -1 ends the trigger after four seconds. countdownCall_ is renewed on
// each tick, so OnClick cancels the one still pending.
void PopupTriggerIncidentHelper::Countdown(int countdown, std::function<void()> callback) {
    if (countdown >= 0) {
        countdownText = std::to_string(countdown) + "秒";
        Apply();
        countdownCall_ = Rt().After(this, 1.0, [this, countdown, callback = std::move(callback)]() mutable {
            Countdown(countdown - 1, std::move(callback));
        });
        return;
    }
    opponentText.clear();
    countdownText.clear();
    Rt().Cancel(disableCall_);
    // Cleared before the callback, so a tap from here on does nothing.
    action = nullptr;
    if (callback) callback();
    shown = false;
    Apply();
}

}  // namespace Tamarind::Helper
