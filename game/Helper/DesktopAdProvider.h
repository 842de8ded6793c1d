#pragma once

#include <functional>
#include <memory>
#include <string>

#include "game/Helper/RewardedAd.h"

namespace engine::ui {
class Node;
}

namespace Tamarind::Helper {

// Ads on the desktop: an in-game panel (layout "popup_ad") counts down a
// short "video", then offers to close it; "skip" leaves early. A rewarded ad
// earns its reward when the countdown ends; the video reports finished, or
// skipped when left early. Without the panel no ad is ever ready.
class DesktopAdProvider : public AdProvider {
public:
    static constexpr int kSeconds = 5;
    static constexpr double kLoadSeconds = 0.5;

    // `panel`: "Window/Countdown" (label), "Window/Close", "Window/Skip" (buttons).
    explicit DesktopAdProvider(engine::ui::Node* panel);
    ~DesktopAdProvider() override;

    std::unique_ptr<RewardedAd> CreateRewardedAd(const std::string& adUnitId) override;
    bool IsReady(const std::string& placement) const override;
    void Show(const std::string& placement, std::function<void(int result)> onResult) override;

    // Plays the panel: counts down, then `ended(watched)` runs once on close or skip.
    void Play(std::function<void()> watched, std::function<void(bool watched)> ended);
    bool playing() const { return playing_; }

private:
    void Tick();
    void End();

    engine::ui::Node* panel_ = nullptr;
    bool playing_ = false;
    int left_ = 0;
    std::function<void()> watched_;
    std::function<void(bool)> ended_;
};

}  // namespace Tamarind::Helper
