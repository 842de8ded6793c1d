/*
 * Runs video ads and rewarded ads as coroutines on the game runtime, each after a request has
 * shown that the server answers. A rewarded ad's events do little themselves: they log, set atomic
 * flags or post work to the game thread. The running coroutine polls those flags, and once the ad
 * has closed or failed it restores sound and mask and runs the callbacks. Callers therefore set
 * their callbacks before they start an ad.
 */
#include "game/Helper/ADManager.h"

#include <charconv>

#include "engine/audio/Audio.h"
#include "engine/http/HttpClient.h"
#include "engine/log/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Wait.h"
#include "engine/ui/Node.h"
#include "game/Controller/GameController.h"
#include "game/Controller/MainController.h"

namespace Tamarind::Helper {

using Controller::MainController;
using engine::Log;

ADManager::ADManager(Controller::GameController& controller, std::shared_ptr<AdProvider> provider)
    : controller_(controller), provider_(std::move(provider)) {}

// Coroutines and posted functions hold a plain `this`, so they are stopped here. The runtime may
// already be gone at shutdown, hence the check.
ADManager::~ADManager() {
    if (auto runtime = engine::Runtime::CurrentShared()) runtime->StopAll(this);
}

// Returns null when the provider has no ad to give. The handlers capture a plain `this`, so the
// manager must outlive every ad that can still raise events.
std::unique_ptr<RewardedAd> ADManager::CreateRewardedAd(const std::string& adUnitId) {
    auto ad = provider_->CreateRewardedAd(adUnitId);
    if (!ad) return ad;
    ad->events.loaded = [this] { HandleRewardedAdLoaded(); };
    ad->events.failedToLoad = [this](const std::string& m) { HandleRewardedAdFailedToLoad(m); };
    ad->events.opening = [this] { HandleRewardedAdOpening(); };
    ad->events.failedToShow = [this](const std::string& m) { HandleRewardedAdFailedToShow(m); };
    ad->events.earnedReward = [this](int amount, const std::string& type) {
        HandleUserEarnedReward(amount, type);
    };
    ad->events.closed = [this] { HandleRewardedAdClosed(); };
    return ad;
}

void ADManager::SetLoadingMask(bool isLoad) {
    if (mask) mask->SetShown(isLoad);
}

void ADManager::ClearCallbacks() {
    defaultCallback = finishedCallback = skippedCallback = failedCallback = nullptr;
}

// The flag is cleared first, so each early return means "not connected". Only a body that is
// entirely a 32-bit integer sets it: "1700000000" passes, while "12a" and "2147483648" do not.
engine::Task<> ADManager::GetConnectionFromServer() {
    MainController::isConnected = false;
    const auto& config = Controller::GameController::config;
    const std::string host = Controller::GameController::hostOverride.empty()
                                 ? (config ? config->host() : std::string())
                                 : Controller::GameController::hostOverride;
    const double timeout = MainController::connectionTimeout;
    // Shared with the response callback, which can then still write its answer if this coroutine
    // has been destroyed in the meantime.
    auto answer = std::make_shared<std::optional<engine::HttpResponse>>();
    auto& http = engine::HttpClient::Current();
    const auto id = http.Send(engine::HttpRequest::Get(host + "timestamp", timeout),
                              [answer](engine::HttpResponse r) { *answer = std::move(r); });
    // Frame time, so a stepped clock decides the time-out as it does on screen.
    double waited = 0;
    double last = engine::Runtime::Current().Now();
    while (!answer->has_value()) {
        if (waited > timeout) {
            http.Cancel(id);
            Log::Error("Failed to get connection from Server: no answer within {} s", timeout);
            co_return;
        }
        co_await engine::WaitFrame();
        const double now = engine::Runtime::Current().Now();
        waited += now - last;
        last = now;
    }
    const engine::HttpResponse& r = **answer;
    if (!r.Succeeded()) {
        Log::Error("Failed to get connection from Server: {}", r.error);
        co_return;
    }
    if (r.body.empty()) co_return;
    int32_t value = 0;
    const char* end = r.body.data() + r.body.size();
    const auto [at, error] = std::from_chars(r.body.data(), end, value);
    if (error != std::errc() || at != end) {
        Log::Error("Failed to get connection from Server: the answer '{}' is not a 32-bit integer",
                   r.body.substr(0, 32));
        co_return;
    }
    Log::Info("Get Connection from server: {}", value);
    MainController::isConnected = true;
}

void ADManager::CheckShowAd() {
    engine::Runtime::Current().Start(this, ShowAd());
}

engine::Task<> ADManager::ShowAd() {
    co_await GetConnectionFromServer();
    if (!MainController::isConnected) {
        Run(defaultCallback);
        controller_.noticeHelper.StartNotice("noNetwork");
        co_return;
    }
    if (provider_->IsReady("video")) {
        provider_->Show("video", [this](int result) { HandleShowResult(result); });
    } else {
        Run(defaultCallback);
    }
}

// Runs the callback that matches the result and then the default one, so a finished ad calls
// `finishedCallback` followed by `defaultCallback`. A result outside the enum runs the default
// alone.
void ADManager::HandleShowResult(int result) {
    // Taken first: a callback may start the next ad and set its own.
    auto failed = std::move(failedCallback), skipped = std::move(skippedCallback),
         finished = std::move(finishedCallback), fallback = std::move(defaultCallback);
    // A moved-from std::function has an unspecified value, so the members are set to null
    // explicitly.
    ClearCallbacks();
    if (result == Failed) Run(failed);
    if (result == Skipped) Run(skipped);
    if (result == Finished) Run(finished);
    Run(fallback);
    SetLoadingMask(false);
}

// One rewarded ad runs at a time, because the flags and callbacks are shared. The coroutine keeps
// a pointer to `rewardedAd`, so the caller must keep the ad alive until the flow ends.
void ADManager::CheckShowRewardedAd(RewardedAd& rewardedAd, bool entertainment) {
    if (busy_) {
        Log::Error("ADManager: a rewarded ad is already running; the new request is dropped");
        return;
    }
    SetLoadingMask(true);
    busy_ = true;
    engine::Runtime::Current().Start(this, ShowRewardedAd(&rewardedAd, entertainment));
}

engine::Task<> ADManager::ShowRewardedAd(RewardedAd* ad, bool entertainment) {
    // The flags still hold the previous ad's outcome; a leftover `isClose` would end the wait
    // below at once.
    isFail = isClose = isReward = false;
    co_await GetConnectionFromServer();
    if (!MainController::isConnected) {
        // The callback is taken out and `busy_` released before it runs, so it can set new
        // callbacks and start another rewarded ad.
        auto fallback = std::move(defaultCallback);
        ClearCallbacks();
        busy_ = false;
        Run(fallback);
        SetLoadingMask(false);
        controller_.noticeHelper.StartNotice("noNetwork");
        co_return;
    }
    // An ad still loading gets a while; one that never loads ends as a failure.
    if (!ad->IsLoaded()) {
        double waited = 0, last = engine::Runtime::Current().Now();
        while (!ad->IsLoaded() && !isFail && waited < kRewardedLoadTimeout) {
            co_await engine::WaitFrame();
            const double now = engine::Runtime::Current().Now();
            waited += now - last;
            last = now;
        }
        if (!ad->IsLoaded() && !isFail) {
            Log::Error("ADManager: the rewarded ad did not load within {} s", kRewardedLoadTimeout);
            // Sends the time-out down the same path as a reported failure: the ad is not shown,
            // and the wait for closing returns immediately.
            isFail = true;
        }
    }
    if (!isFail) {
        ad->Show();
        engine::Audio::Current().SetPaused(true);
    }
    // A failed show ends the wait too, as it may bring no close event. A reward alone does not: it
    // is paid only once the player is back from the ad.
    co_await engine::WaitUntil([this] { return isClose.load() || isFail.load(); });
    busy_ = false;
    // Reached after success and failure alike, so the sound cannot stay paused once the wait is
    // over.
    engine::Audio::Current().SetPaused(false);
    SetLoadingMask(false);
    if (isFail) {
        auto fallback = std::move(defaultCallback);
        ClearCallbacks();
        Run(fallback);
        // After a failure the entertainment popup is refreshed in addition to the default
        // callback; when an ad is closed without a reward it gets the refresh alone.
        if (entertainment) Run(refreshEntertainment);
        controller_.noticeHelper.StartNotice("noNetwork");
        co_return;
    }
    if (isReward) {
        HandleShowResult(Finished);
    } else if (entertainment) {
        ClearCallbacks();
        Run(refreshEntertainment);
    } else {
        // The incident goes on without the reward.
        auto fallback = std::move(defaultCallback);
        ClearCallbacks();
        Run(fallback);
    }
}

void ADManager::HandleRewardedAdLoaded() {
    Log::Info("HandleRewardedAdLoaded event received");
    // The event may come on the ad SDK's thread: the mask is the game thread's.
    engine::Runtime::Current().Post(this, [this] { SetLoadingMask(false); });
}

void ADManager::HandleRewardedAdFailedToLoad(const std::string& message) {
    Log::Info("HandleRewardedAdFailedToLoad event received with message: {}", message);
    // Ends the load wait in ShowRewardedAd early. The flag is atomic, so it can be set straight
    // from the SDK's thread.
    isFail = true;
    // No ad running: nothing else would lift the mask of the popup that asked for it.
    engine::Runtime::Current().Post(this, [this] {
        // `busy_` is a plain bool, so it is read inside the posted function, on the game thread.
        // While an ad is running, ShowRewardedAd lifts the mask itself.
        if (!busy_) SetLoadingMask(false);
    });
}

void ADManager::HandleRewardedAdOpening() {
    Log::Info("HandleRewardedAdOpening event received");
}

void ADManager::HandleRewardedAdFailedToShow(const std::string& message) {
    Log::Info("HandleRewardedAdFailedToShow event received with message: {}", message);
    isFail = true;
}

void ADManager::HandleRewardedAdClosed() {
    Log::Info("HandleRewardedAdClosed event received");
    isClose = true;
}

// Only marks the reward; the benefit comes from `finishedCallback` after the ad has closed.
// `amount` and `type` go to the log and do not affect it.
void ADManager::HandleUserEarnedReward(int amount, const std::string& type) {
    Log::Info("HandleRewardedAdRewarded event received for {} {}", amount, type);
    isReward = true;
}

}  // namespace Tamarind::Helper
