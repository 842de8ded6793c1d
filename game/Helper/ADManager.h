#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <string>

#include "engine/runtime/Task.h"
#include "game/Helper/RewardedAd.h"

namespace engine::ui {
class Node;
}
namespace Tamarind::Controller {
class GameController;
}

namespace Tamarind::Helper {

// Runs the two ad flows, each behind a check that the game server answers:
// the full-screen video of an ad day and a rewarded video that pays for a
// benefit. Results go to the callbacks the caller set, which are all cleared
// after every result so none leaks into the next ad.
class ADManager {
public:
    enum ShowResult { Failed = 0, Skipped = 1, Finished = 2 };
    // How long a rewarded ad may take to load before the attempt counts as failed.
    static constexpr double kRewardedLoadTimeout = 10;

    ADManager(Controller::GameController& controller, std::shared_ptr<AdProvider> provider);
    ~ADManager();
    ADManager(const ADManager&) = delete;
    ADManager& operator=(const ADManager&) = delete;

    std::function<void()> defaultCallback;
    std::function<void()> finishedCallback;
    std::function<void()> skippedCallback;
    std::function<void()> failedCallback;
    // The loading mask shown while an ad is being prepared (may be missing).
    engine::ui::Node* mask = nullptr;
    // Lets the home entertainment popup prepare a new ad (after a failure or no reward).
    std::function<void()> refreshEntertainment;

    // Written by the ad's events, possibly on the ad SDK's thread.
    std::atomic<bool> isFail{false};
    std::atomic<bool> isClose{false};
    std::atomic<bool> isReward{false};

    AdProvider& provider() { return *provider_; }
    void SetProvider(std::shared_ptr<AdProvider> provider) { provider_ = std::move(provider); }
    // A fresh rewarded ad whose events reach this manager's handlers.
    std::unique_ptr<RewardedAd> CreateRewardedAd(const std::string& adUnitId);

    void CheckShowAd();
    void CheckShowRewardedAd(RewardedAd& rewardedAd, bool entertainment);
    void HandleShowResult(int result);
    // Asks the game server for "timestamp"; sets MainController::isConnected.
    engine::Task<> GetConnectionFromServer();
    void SetLoadingMask(bool isLoad);
    bool busy() const { return busy_; }

    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad(const std::string& message);
    void HandleRewardedAdOpening();
    void HandleRewardedAdFailedToShow(const std::string& message);
    void HandleRewardedAdClosed();
    void HandleUserEarnedReward(int amount, const std::string& type);

private:
    engine::Task<> ShowAd();
    engine::Task<> ShowRewardedAd(RewardedAd* rewardedAd, bool entertainment);
    void ClearCallbacks();
    static void Run(const std::function<void()>& callback) {
        if (callback) callback();
    }

    Controller::GameController& controller_;
    std::shared_ptr<AdProvider> provider_;
    bool busy_ = false;
};

}  // namespace Tamarind::Helper
