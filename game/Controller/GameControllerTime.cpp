// GameController's game time: the one-second tick that refills energy while
// playing, and the server time that credits the time spent away.
#include <charconv>

#include "engine/http/Fetch.h"
#include "engine/log/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/Controller/GameController.h"
#include "game/Controller/MainController.h"

namespace Tamarind::Controller {

using engine::Log;

namespace {
// Holds the last server time advanced by the seconds played since, so the gap to a new answer is
// the time away.
constexpr const char* kServerTimeKey = "server_time";
}

// Two counters run side by side: ticks restarts at each energy grant, currentSessionTicks at each
// save to the preferences.
void GameController::UpdateTime() {
    if (!player) return;
    ++ticks;
    ++currentSessionTicks;
    UpdateEnergyOnTimeChanged(player->time(), int64_t{player->time()} + ticks);
}

void GameController::UpdateEnergyOnTimeChanged(int64_t savedTicks, int64_t newTicks) {
    if (!player) return;
    const int64_t n = newTicks - savedTicks;
    const int p = player->energyRecoverDurationInSecond();
    if (n < p) return;
    // Only whole periods count: 650 seconds at 300 per period and a rate of 1 grant 2.
    const int64_t grant = (n / p) * player->energyRecoverRate();
    // The sum is made in 64 bits and capped, so a long absence cannot overflow the int.
    player->SetEnergy(static_cast<int>(std::min<int64_t>(int64_t{player->energy()} + grant, INT32_MAX)));
    player->SetTime(player->time() + ticks);
    ticks = 0;
}

engine::Task<> GameController::UpdateTimeFromServer() {
    MainController::isConnected = false;
    const std::string host = config ? config->host() : std::string();
    const engine::HttpResponse answer = co_await engine::Fetch(
        engine::HttpRequest::Get(host + "timestamp", MainController::connectionTimeout));
    int64_t t = 0;
    bool ok = false;
    if (!answer.Succeeded() || answer.body.empty()) {
        Log::Error("Failed to load time from Server. Reconnecting...");
    } else {
        const char* begin = answer.body.data();
        const char* end = begin + answer.body.size();
        const auto [at, error] = std::from_chars(begin, end, t);
        // The whole body must be digits; even a trailing newline is refused.
        if (error != std::errc() || at != end) {
            Log::Error(
                "Failed to load time from Internet. Reconnecting... the answer '{}' is not a whole number",
                answer.body.substr(0, 32));
        } else {
            ok = true;
        }
    }
    if (!ok) {
        // The device clock stands in, but the stored time stays untouched, so the next good answer
        // still covers this gap.
        if (player) player->SetServerTime(static_cast<int>(engine::Runtime::Current().UnixTime()));
        co_return;
    }
    auto& prefs = engine::PreferenceStore::Current();
    // Without a stored time nothing is granted; counting from 0 would credit decades.
    if (prefs.HasKey(kServerTimeKey)) UpdateEnergyOnTimeChanged(prefs.GetInt(kServerTimeKey, 0), t);
    prefs.SetInt(kServerTimeKey, static_cast<int>(t));
    if (player) player->SetServerTime(static_cast<int>(t));
    prefs.Flush();
    MainController::isConnected = true;
}

void GameController::SaveServerTimeToPlayerPref() {
    auto& prefs = engine::PreferenceStore::Current();
    // Seconds played already earned energy through the tick, so they are moved out of the time
    // away.
    prefs.SetInt(kServerTimeKey, prefs.GetInt(kServerTimeKey, 0) + currentSessionTicks);
    prefs.Flush();
    currentSessionTicks = 0;
}

void GameController::OnAppFocus(bool focused) {
    if (!player) return;
    // Cancelling first keeps a repeated focus event from running two ticks.
    Rt().Cancel(tick_);
    tick_ = 0;
    if (!focused) {
        SaveServerTimeToPlayerPref();
        return;
    }
    tick_ = Rt().Every(&dayFlows_, 1.0, [this] { UpdateTime(); });
    Rt().Start(&dayFlows_, UpdateTimeFromServer());
}

}  // namespace Tamarind::Controller
