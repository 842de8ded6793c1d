#pragma once

#include <deque>
#include <string>

#include "game/Helper/RewardedAd.h"

namespace Tamarind::Helper {

// Ads that do what a test tells them: each rewarded ad made takes the next
// script (loads or fails to load, fails to show, earns the reward or not,
// closes or never does); the video ad is ready or not and reports a set result.
// Events fire on the runtime's clock, or from another thread when asked.
class ScriptedAdProvider : public AdProvider {
public:
    struct Script {
        bool loads = true;
        double loadSeconds = 0.1;  // after LoadAd
        bool failsToShow = false;
        bool rewards = true;
        bool closes = true;
        double watchSeconds = 1;  // from Show to the reward and the close
        bool fromThread = false;  // the show's events come from another thread
    };
    std::deque<Script> scripts;  // empty: the default script
    bool videoReady = true;
    int videoResult = 2;
    int rewardedAdsMade = 0;
    int rewardedAdsShown = 0;
    int videosShown = 0;

    std::unique_ptr<RewardedAd> CreateRewardedAd(const std::string& adUnitId) override;
    bool IsReady(const std::string& placement) const override;
    void Show(const std::string& placement, std::function<void(int result)> onResult) override;

    ~ScriptedAdProvider() override;
};

}  // namespace Tamarind::Helper
