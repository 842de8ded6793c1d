#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Tamarind::Helper {

// One rewarded video, as an ad provider offers it: requested, then shown once.
// Its events may arrive on any thread; the ad manager's handlers are safe there.
class RewardedAd {
public:
    virtual ~RewardedAd() = default;

    struct Events {
        std::function<void()> loaded;
        std::function<void(const std::string& message)> failedToLoad;
        std::function<void()> opening;
        std::function<void(const std::string& message)> failedToShow;
        std::function<void(int amount, const std::string& type)> earnedReward;
        std::function<void()> closed;
    };
    Events events;

    virtual void LoadAd() = 0;
    virtual bool IsLoaded() const = 0;
    virtual void Show() = 0;
};

// A full-screen video between days: ready or not for a placement, and shown
// with a result callback (0 failed, 1 skipped, 2 finished).
class VideoAdService {
public:
    virtual ~VideoAdService() = default;
    virtual bool IsReady(const std::string& placement) const = 0;
    virtual void Show(const std::string& placement, std::function<void(int result)> onResult) = 0;
};

// Where ads come from: a fresh rewarded ad per request, and the video service.
class AdProvider : public VideoAdService {
public:
    virtual std::unique_ptr<RewardedAd> CreateRewardedAd(const std::string& adUnitId) = 0;
};

}  // namespace Tamarind::Helper
