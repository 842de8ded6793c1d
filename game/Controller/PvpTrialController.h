#pragma once

#include <atomic>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/runtime/Task.h"
#include "engine/socketio/SocketIoClient.h"
#include "game/Controller/BattleController.h"
#include "game/Data/Config.h"
#include "game/Data/Player.h"

namespace engine::ui {
class Label;
class Node;
}  // namespace engine::ui

namespace Tamarind::Helper {
class TableHelper;
}

namespace Tamarind::Controller {

// PvP: picks a fighter from the careers at day 1800 or later, asks the game
// server for a match over Socket.IO, offers it with a countdown, and links
// the battle to the peer: turn records go out as "sendBattleTurn" and come in
// as "receiveBattleTurn" into the battle's turn map.
class PvpTrialController : public BattleController::PvpLink {
public:
    // What PvP needs of the day screen; the game wires it to GameController.
    struct DayScreen {
        // The PvP button's image ("button_battle", "button_battle2", "button_battle3") and state.
        std::function<void(const std::string& image, bool enabled)> pvpButton;
        std::function<void(bool shown)> loadingCover;
        // Offers the match on the incident trigger: `accept` on a tap, `timeUp` after the countdown.
        std::function<void(const std::string& opponentProfileName, int seconds, std::function<void()> accept,
                           std::function<void()> timeUp)>
            offerMatch;
        std::function<void()> withdrawOffer;
        // GoBattle(opponent, PvP, isGuest, self).
        std::function<void(std::shared_ptr<Data::Player> opponent, bool isGuest,
                           std::shared_ptr<Data::Player> self)>
            goBattle;
        // Switches notices on and shows one; `finished` runs when it has been shown.
        std::function<void(const std::string& noticeId, std::function<void()> finished)> notice;
        // The battle screen is up with a PvP battle.
        std::function<bool()> inPvpBattle;
        // Back to the day's location, the game player's own health shown again.
        std::function<void()> returnFromBattle;
        std::function<void(const std::string& clip)> playSound;
        // The account: who asks for the match.
        std::function<std::string()> profileId;
        std::function<std::string()> profileName;
        std::function<std::string()> sessionToken;
    };

    PvpTrialController(BattleController& battle, std::shared_ptr<engine::SocketIoClient> socket,
                       DayScreen screen);
    ~PvpTrialController() override;
    PvpTrialController(const PvpTrialController&) = delete;
    PvpTrialController& operator=(const PvpTrialController&) = delete;

    // --- the PvP screen ---
    // Finds the screen's parts under `panel` (the list "ListFrame/Scroll/List", "InfoEmpty",
    // "InfoSelected" with the detail labels, "BtnGo", "BtnBack").
    void Attach(engine::ui::Node* panel);
    void Init();
    // Lists the careers at day 1800 or later, in slot order.
    void Refresh();
    void OnTableEntryClick(size_t index);
    void OnGo();
    void OnBack();
    const std::vector<Data::Player>& fighters() const { return fighters_; }

    // --- the day screen's PvP button ---
    // Cancels a pending request, or opens the PvP screen.
    void RequestPvpBattle();
    bool pendingPvpBattle() const { return pendingPvpBattle_; }
    // Connecting, seeking or in a match: the game's clock must keep to real
    // time, since the peer's messages come in real time.
    bool UsesNetwork() const { return connecting_ || pendingPvpBattle_ || socket_->IsConnected(); }

    // --- the connection ---
    engine::Task<> ConnectSocket();
    void CloseWhenDisconnected();
    engine::Task<> DelayedGoBattle();
    // Gives the connection up; `event` names what caused it ("" for none).
    void DisconnectPvp(const std::string& event);
    // Focus lost starts the background timer; focus regained cancels it.
    void OnFocus(bool focused);

    // --- PvpLink ---
    void SendBattleTurn(const Data::BattleTurn& turn) override;
    void DisconnectPvp() override { DisconnectPvp(""); }
    void StopBattleEvents() override;

    std::shared_ptr<Data::Player> selectedPlayer;
    std::shared_ptr<Data::Player> opponent;
    bool isGuest = false;
    std::string opponentProfileName;

private:
    void SetPendingPvpBattle(bool pending);
    // The connection dropped: plays out moves already received, then gives up.
    void ConnectionLost(const std::string& event);
    bool HasUnplayedMove() const;
    static constexpr double kLastMovesSeconds = 15;
    void OnStartBattle(const engine::json::NodePtr& payload);
    void OnReceiveBattleTurn(const engine::json::NodePtr& payload);
    void AcceptMatch();
    void RunTimeoutThread(double seconds);
    void CancelTimeoutThread();
    double ConnectionTimeout() const;
    int ConfigSeconds(int (Data::Config::*read)() const, const char* key, int fallback) const;

    BattleController& battle_;
    std::shared_ptr<engine::SocketIoClient> socket_;
    DayScreen screen_;
    bool pendingPvpBattle_ = false;
    bool connecting_ = false;
    bool playingLastMoves_ = false;
    engine::CallId closeCheck_ = 0;
    std::vector<Data::Player> fighters_;
    int selectedIndex_ = -1;

    engine::ui::Node* panel_ = nullptr;
    Helper::TableHelper* table_ = nullptr;
    std::vector<engine::ui::Node*> rows_;  // each row's selection mark
    engine::ui::Node* infoEmpty_ = nullptr;
    engine::ui::Node* infoSelected_ = nullptr;
    engine::ui::Node* btnGo_ = nullptr;

    // The background timer of a lost focus: sleeps, then hands the disconnect to the game thread.
    std::thread timeoutThread_;
    std::mutex timeoutMutex_;
    std::condition_variable timeoutWake_;
    bool timeoutCancelled_ = false;
};

}  // namespace Tamarind::Controller
