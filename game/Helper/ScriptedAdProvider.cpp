/*
 * Plays ads from scripts instead of a network. The provider hands each new rewarded ad one script,
 * and the ad turns it into load and show events, while the provider itself answers for the video
 * ad. Counters on the provider record what was made and shown.
 */
#include "game/Helper/ScriptedAdProvider.h"

#include <memory>
#include <thread>

#include "engine/runtime/Runtime.h"

namespace Tamarind::Helper {

namespace {

// Holds a reference to its provider for the counter, so the provider must still exist when Show is
// called.
class ScriptedRewardedAd : public RewardedAd {
public:
    ScriptedRewardedAd(ScriptedAdProvider& provider, ScriptedAdProvider::Script script)
        : provider_(provider), script_(script) {}
    // Drops a pending load or watch, so a destroyed ad fires no delayed events.
    ~ScriptedRewardedAd() override { engine::Runtime::Current().StopAll(this); }

    void LoadAd() override {
        engine::Runtime::Current().After(this, script_.loadSeconds, [this] {
            if (!script_.loads) {
                if (events.failedToLoad) events.failedToLoad("No fill");
                return;
            }
            loaded_ = true;
            if (events.loaded) events.loaded();
        });
    }
    bool IsLoaded() const override { return loaded_; }
    void Show() override {
        ++provider_.rewardedAdsShown;
        const ScriptedAdProvider::Script s = script_;
        // Script and handlers are copied so that the sequence can finish even if a handler
        // destroys the ad.
        Events e = events;
        auto watch = [s, e] {
            if (s.failsToShow) {
                if (e.failedToShow) e.failedToShow("Show failed");
                return;
            }
            if (e.opening) e.opening();
            if (s.rewards && e.earnedReward) e.earnedReward(1, "coin");
            if (s.closes && e.closed) e.closed();
        };
        if (s.fromThread) {
            // Joined at once: Show returns only after the handlers have run on the other thread,
            // and watchSeconds is not used.
            std::thread(watch).join();
        } else {
            engine::Runtime::Current().After(this, s.watchSeconds, watch);
        }
    }

private:
    ScriptedAdProvider& provider_;
    ScriptedAdProvider::Script script_;
    bool loaded_ = false;
};

}  // namespace

ScriptedAdProvider::~ScriptedAdProvider() {
    // The runtime may already be gone when the provider is destroyed.
    if (auto runtime = engine::Runtime::CurrentShared()) runtime->StopAll(this);
}

std::unique_ptr<RewardedAd> ScriptedAdProvider::CreateRewardedAd(const std::string&) {
    ++rewardedAdsMade;
    Script script;
    if (!scripts.empty()) {
        script = scripts.front();
        scripts.pop_front();
    }
    return std::make_unique<ScriptedRewardedAd>(*this, script);
}

bool ScriptedAdProvider::IsReady(const std::string&) const {
    return videoReady;
}

void ScriptedAdProvider::Show(const std::string&, std::function<void(int result)> onResult) {
    ++videosShown;
    // videoResult is read when the second is over, so a change made after Show still counts.
    engine::Runtime::Current().After(this, 1.0, [this, onResult] {
        if (onResult) onResult(videoResult);
    });
}

}  // namespace Tamarind::Helper
