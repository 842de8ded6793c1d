/*
 * Simulates video ads with a countdown panel. Showing an ad leads to Play, Tick then reschedules
 * itself every second, and End closes the panel on a button click. Whether the countdown ran out
 * is kept in watched_: Tick empties it at zero, and End reads empty as watched. The ads share one
 * panel, and playing_ marks it as taken.
 */
#include "game/Helper/DesktopAdProvider.h"

#include "engine/runtime/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"

namespace Tamarind::Helper {

namespace {

// LoadAd makes the ad ready after a delay and Show uses that up, so each showing needs a new load.
// The provider is held by reference and must outlive the ad.
class DesktopRewardedAd : public RewardedAd {
public:
    explicit DesktopRewardedAd(DesktopAdProvider& provider) : provider_(provider) {}
    // Cancels a pending load, whose callback uses this object.
    ~DesktopRewardedAd() override { engine::Runtime::Current().StopAll(this); }

    void LoadAd() override {
        engine::Runtime::Current().After(this, DesktopAdProvider::kLoadSeconds, [this] {
            if (!provider_.IsReady("rewarded")) {
                if (events.failedToLoad) events.failedToLoad("no ad panel");
                return;
            }
            loaded_ = true;
            if (events.loaded) events.loaded();
        });
    }
    bool IsLoaded() const override { return loaded_; }
    void Show() override {
        if (!loaded_ || provider_.playing()) {
            if (events.failedToShow) events.failedToShow(loaded_ ? "another ad is playing" : "not loaded");
            return;
        }
        loaded_ = false;
        if (events.opening) events.opening();
        // Copied because the callbacks run seconds later, when this ad may be gone; taken after
        // opening, so handlers changed there still count.
        Events e = events;
        provider_.Play(
            [e] {
                if (e.earnedReward) e.earnedReward(1, "reward");
            },
            [e](bool) {
                if (e.closed) e.closed();
            });
    }

private:
    DesktopAdProvider& provider_;
    bool loaded_ = false;
};

}  // namespace

DesktopAdProvider::DesktopAdProvider(engine::ui::Node* panel) : panel_(panel) {
    if (!panel_) return;
    panel_->Hide();
    if (auto* close = panel_->FindAs<engine::ui::Button>("Window/Close")) close->onClick = [this] { End(); };
    if (auto* skip = panel_->FindAs<engine::ui::Button>("Window/Skip")) skip->onClick = [this] { End(); };
}

DesktopAdProvider::~DesktopAdProvider() {
    if (auto runtime = engine::Runtime::CurrentShared()) runtime->StopAll(this);
}

std::unique_ptr<RewardedAd> DesktopAdProvider::CreateRewardedAd(const std::string&) {
    return std::make_unique<DesktopRewardedAd>(*this);
}

bool DesktopAdProvider::IsReady(const std::string&) const {
    return panel_ != nullptr && !playing_;
}

void DesktopAdProvider::Show(const std::string&, std::function<void(int result)> onResult) {
    // Shared by both callbacks: the result is 2 when the countdown ran out, 1 after a skip or
    // without a panel.
    auto finished = std::make_shared<bool>(false);
    Play([finished] { *finished = true; },
         [finished, onResult](bool) {
             if (onResult) onResult(*finished ? 2 : 1);
         });
}

void DesktopAdProvider::Play(std::function<void()> watched, std::function<void(bool)> ended) {
    if (!panel_) {
        if (ended) ended(false);
        return;
    }
    playing_ = true;
    watched_ = std::move(watched);
    ended_ = std::move(ended);
    left_ = kSeconds;
    panel_->Show();
    if (auto* close = panel_->Find("Window/Close")) close->Hide();
    if (auto* skip = panel_->Find("Window/Skip")) skip->Show();
    Tick();
}

// Shows 5, 4, 3, 2, 1 and then a blank, so the reward comes about five seconds after Play.
void DesktopAdProvider::Tick() {
    if (!playing_) return;
    if (auto* label = panel_->FindAs<engine::ui::Label>("Window/Countdown"))
        label->SetText(left_ > 0 ? std::to_string(left_) : "");
    if (left_ <= 0) {
        if (auto watched = std::move(watched_)) watched();
        // A moved-from std::function has no guaranteed state, and End relies on this one being
        // empty.
        watched_ = nullptr;
        if (auto* close = panel_->Find("Window/Close")) close->Show();
        if (auto* skip = panel_->Find("Window/Skip")) skip->Hide();
        return;
    }
    --left_;
    engine::Runtime::Current().After(this, 1.0, [this] { Tick(); });
}

// Clearing playing_ first makes a second click do nothing and lets the callback see playing() as
// false. A skip with 3 on the label finds watched_ still set and reports false.
void DesktopAdProvider::End() {
    if (!playing_) return;
    playing_ = false;
    engine::Runtime::Current().StopAll(this);
    panel_->Hide();
    const bool watched = watched_ == nullptr;
    watched_ = nullptr;
    if (auto ended = std::move(ended_)) ended(watched);
    ended_ = nullptr;
}

}  // namespace Tamarind::Helper
