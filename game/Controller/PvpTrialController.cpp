/*
 * Runs a PvP match from picking a fighter to giving the connection up. OnGo opens the socket and
 * ConnectSocket waits for a session id before it emits the request; OnStartBattle stores the
 * opponent and offers the match, and AcceptMatch enters the battle, at once for the host and after
 * the first received turn for the guest. pendingPvpBattle_ decides whether a drop still has to be
 * closed and reported. Drops seen by the event or the periodic check pass through ConnectionLost,
 * which may delay DisconnectPvp. The focus timer sleeps on its own thread and posts its disconnect
 * back to the game thread.
 */
#include "game/Controller/PvpTrialController.h"

#include "engine/log/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/runtime/Wait.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Node.h"
#include "engine/ui/ProgressBar.h"
#include "game/Controller/CareerSummary.h"
#include "game/Controller/GameController.h"
#include "game/Controller/MainController.h"
#include "game/Data/Config.h"
#include "game/Data/Profile.h"
#include "game/Data/ServerRequests.h"
#include "game/Helper/TableHelper.h"

namespace Tamarind::Controller {

using Data::Player;
using Data::ServerRequests;
using engine::Log;
using engine::json::JsonNode;
using engine::json::NodePtr;

namespace {

// Lowest career day that Refresh accepts: a career at day 1799 is skipped, one at day 1800 is
// listed.
constexpr int kPvpDay = 1800;

// Takes null, so a panel that lacks one of its parts still works; the lookups in Attach may find
// nothing.
void SetShown(engine::ui::Node* node, bool shown) {
    if (node) node->SetShown(shown);
}

}  // namespace

PvpTrialController::PvpTrialController(BattleController& battle,
                                       std::shared_ptr<engine::SocketIoClient> socket, DayScreen screen)
    : battle_(battle), socket_(std::move(socket)), screen_(std::move(screen)) {
    // From here on the battle reaches the peer through this object, so the destructor has to take
    // the link back.
    battle_.pvpLink = this;
}

// The timer thread is joined first: it uses this object and could otherwise still post a
// disconnect after StopAll. The socket is shared and can outlive the controller, so the handlers
// that captured `this` are removed from it, and the runtime drops the tasks started for it.
PvpTrialController::~PvpTrialController() {
    CancelTimeoutThread();
    // Cleared only while it is still this object, so a controller that has since taken over the
    // battle keeps its link.
    if (battle_.pvpLink == this) battle_.pvpLink = nullptr;
    for (const char* event : {"startBattle", "receiveBattleTurn", "disconnect"}) socket_->Off(event);
    engine::Runtime::Current().StopAll(this);
}

// Reads one setting through a pointer to a Config getter. The getter runs only when a config is
// loaded and holds the key; otherwise the fallback counts, such as the 10 seconds passed for
// "pvpPendingCountdown".
int PvpTrialController::ConfigSeconds(int (Data::Config::*read)() const, const char* key,
                                      int fallback) const {
    const auto& config = GameController::config;
    return config && config->HasKey(key) ? ((*config).*read)() : fallback;
}

double PvpTrialController::ConnectionTimeout() const {
    return MainController::connectionTimeout;
}

// ---- the PvP screen ----

void PvpTrialController::Attach(engine::ui::Node* panel) {
    panel_ = panel;
    if (!panel_) return;
    if (auto* list = panel_->Find("ListFrame/Scroll/List"))
        table_ = list->GetComponent<Helper::TableHelper>();
    if (!table_)
        Log::Error("PvP: \"{}\" has no list with a TableHelper at ListFrame/Scroll/List", panel_->name);
    infoEmpty_ = panel_->Find("InfoEmpty");
    infoSelected_ = panel_->Find("InfoSelected");
    btnGo_ = panel_->Find("BtnGo");
    // A dynamic_cast of null gives null, so a missing button is passed over just like a node of
    // another type.
    if (auto* go = dynamic_cast<engine::ui::Button*>(btnGo_)) go->onClick = [this] { OnGo(); };
    if (auto* back = dynamic_cast<engine::ui::Button*>(panel_->Find("BtnBack")))
        back->onClick = [this] { OnBack(); };
}

// The selection outlives the screen: a fighter picked earlier is kept, and the parts are shown to
// match before Refresh finds its row again.
void PvpTrialController::Init() {
    SetShown(infoEmpty_, !selectedPlayer);
    SetShown(infoSelected_, selectedPlayer != nullptr);
    SetShown(btnGo_, selectedPlayer != nullptr);
    SetShown(panel_, true);
    Refresh();
}

// Rebuilds fighters_ from the save slots and, through the table, the selection marks in rows_. A
// row's position is the index into both vectors, so they have to be rebuilt together.
void PvpTrialController::Refresh() {
    fighters_.clear();
    selectedIndex_ = -1;
    const int last = Data::Profile().currentSaveIndex();
    for (int slot = 0; slot <= last; ++slot) {
        Player career = Player::FromSlot(slot);
        if (!career.HasNode() || career.day() < kPvpDay) continue;
        // The selection is remembered by slot but marked by row, and the two differ once a slot is
        // skipped: if slots 0 and 2 qualify, slot 2 becomes row 1. The size before push_back is
        // the row this career is about to get.
        if (selectedPlayer && selectedPlayer->saveIndex() == slot)
            selectedIndex_ = static_cast<int>(fighters_.size());
        fighters_.push_back(std::move(career));
    }
    if (!table_) return;
    rows_.clear();
    table_->Init(
        fighters_, [this](Data::Model& record, const std::vector<engine::ui::Label*>& labels,
                          const std::vector<engine::ui::Button*>& buttons,
                          const std::vector<engine::ui::Node*>& gameObjects, engine::ui::Node& entry) {
            // The number of marks stored so far is the row number, which holds only while the
            // table calls this once per record in the order of fighters_.
            const size_t index = rows_.size();
            const Player fighter(record.jsonNode);
            entry.name =
                "slot" + std::to_string(fighter.saveIndex());  // not the character's id the record carries
            auto text = [&labels](size_t i, const std::string& value) {
                if (i < labels.size() && labels[i]) labels[i]->SetText(value);
            };
            // Slots count from 0 but are shown from 1, so slot 0 reads "(1)".
            text(0, "(" + std::to_string(fighter.saveIndex() + 1) + ")" + fighter.name());
            text(1, fighter.title());
            text(2, "名氣 " + std::to_string(fighter.exposure()));
            text(3, "經驗 " + std::to_string(fighter.experience()));
            const int values[] = {fighter.strength(), fighter.body(), fighter.speed(), fighter.mind(),
                                  fighter.luck()};
            // The five values fill labels 4 to 8 and the bars at gameObjects 1 to 5, since entry 0
            // there is the selection mark. Bars take the value divided by 40, so 30 sets 0.75.
            for (size_t i = 0; i < 5; ++i) {
                text(4 + i, std::to_string(values[i]));
                if (i + 1 < gameObjects.size())
                    if (auto* bar = dynamic_cast<engine::ui::ProgressBar*>(gameObjects[i + 1]))
                        bar->SetValue(static_cast<float>(values[i]) / 40.0f);
            }
            engine::ui::Node* mark = gameObjects.empty() ? nullptr : gameObjects[0];
            SetShown(mark, static_cast<int>(index) == selectedIndex_);
            // Stored even when null, or the marks of later rows would no longer line up with
            // fighters_.
            rows_.push_back(mark);
            if (!buttons.empty() && buttons[0])
                buttons[0]->onClick = [this, index] { OnTableEntryClick(index); };
        });
}

// Keeps selectedIndex_, which drives the marks, in step with selectedPlayer, which OnGo needs. An
// index beyond the list is ignored.
void PvpTrialController::OnTableEntryClick(size_t index) {
    if (index >= fighters_.size()) return;
    if (selectedIndex_ == static_cast<int>(index)) {  // the selected fighter again: deselect
        selectedIndex_ = -1;
        selectedPlayer.reset();
    } else {
        selectedIndex_ = static_cast<int>(index);
        selectedPlayer = std::make_shared<Player>(fighters_[index].jsonNode);
    }
    // Sets each mark again, which also covers a deselect: index -1 matches no row, so all marks go
    // out.
    for (size_t i = 0; i < rows_.size(); ++i) SetShown(rows_[i], static_cast<int>(i) == selectedIndex_);
    SetShown(infoEmpty_, !selectedPlayer);
    SetShown(infoSelected_, selectedPlayer != nullptr);
    SetShown(btnGo_, selectedPlayer != nullptr);
    if (!selectedPlayer || !infoSelected_) return;
    const std::string name =
        "(" + std::to_string(selectedPlayer->saveIndex() + 1) + ")" + selectedPlayer->name();
    const CareerSummary d = CareerSummary::Of(*selectedPlayer);
    // Pairs a label's node name with its text. The pointers lead to `name` and `d`, which outlive
    // the loop; a label the panel lacks is skipped.
    const std::pair<const char*, const std::string*> labels[] = {{"lblName", &name},
                                                                 {"labelPosition", &d.position},
                                                                 {"labelSalary", &d.salary},
                                                                 {"labelOfficeIncident", &d.officeIncident},
                                                                 {"labelChallenge", &d.challenge},
                                                                 {"labelLazyness", &d.lazyness},
                                                                 {"labelTitle", &d.title},
                                                                 {"labelReputation", &d.reputation},
                                                                 {"labelStory", &d.story},
                                                                 {"labelEquipment", &d.equipment},
                                                                 {"labelBook", &d.book}};
    for (const auto& [name, value] : labels)
        if (auto* label = dynamic_cast<engine::ui::Label*>(infoSelected_->Find(name))) label->SetText(*value);
}

// Only hides the panel; selectedPlayer stays for the next Init.
void PvpTrialController::OnBack() {
    if (screen_.playSound) screen_.playSound("btnBack");
    SetShown(panel_, false);
}

// ---- the day screen's button ----

void PvpTrialController::RequestPvpBattle() {
    // While a request is pending the same call means cancel. Reconnection goes off before Close so
    // that the client does not dial again. DisconnectPvp relies on this branch to close the socket
    // and clear the flag.
    if (pendingPvpBattle_) {
        socket_->SetReconnection(false);
        socket_->Close();
        SetPendingPvpBattle(false);
        Log::Info("[SocketIO] disconnected");
        return;
    }
    Init();
}

void PvpTrialController::SetPendingPvpBattle(bool pending) {
    pendingPvpBattle_ = pending;
    if (screen_.pvpButton) screen_.pvpButton(pending ? "button_battle3" : "button_battle", true);
}

// ---- connecting ----

void PvpTrialController::OnGo() {
    if (!selectedPlayer) return;
    Log::Info("[PVP] OnGO clicked");
    // An earlier connection is closed first, and the address, timeout and reconnection are in
    // place before Connect uses them.
    socket_->Close();
    socket_->SetUrl(GameController::config ? GameController::config->wsUrl() : "");
    socket_->SetConnectTimeout(ConnectionTimeout());
    socket_->SetReconnection(true);
    socket_->Connect();
    Log::Info("[SocketIO] connecting and waiting for sid...");
    if (screen_.loadingCover) screen_.loadingCover(true);
    // Set before the task starts, because UsesNetwork has to hold while the session id is awaited
    // and no request is pending yet.
    connecting_ = true;
    engine::Runtime::Current().Start(this, ConnectSocket());
}

// Polls for the session id every half second. The limit is tested with <=, so with a timeout of 5
// seconds an unanswered attempt makes 11 waits and gives up after 5.5 seconds.
engine::Task<> PvpTrialController::ConnectSocket() {
    if (screen_.pvpButton) screen_.pvpButton("button_battle2", false);
    double waited = 0;
    while (socket_->SessionId().empty() && waited <= ConnectionTimeout()) {
        co_await engine::WaitSeconds(0.5);
        waited += 0.5;
    }
    connecting_ = false;
    if (screen_.loadingCover) screen_.loadingCover(false);
    SetShown(panel_, false);
    // The id decides the outcome, not the time waited, so one that arrives during the last wait
    // still counts.
    if (socket_->SessionId().empty()) {
        Log::Error("[SocketIO] connect failed");
        socket_->SetReconnection(false);
        socket_->Close();
        if (screen_.notice)
            screen_.notice("noNetwork", [this] {
                // The button was disabled for the attempt and comes back once the notice has been
                // shown.
                if (screen_.pvpButton) screen_.pvpButton("button_battle", true);
            });
        co_return;
    }
    if (screen_.playSound) screen_.playSound("turnPlayer3");
    auto request = JsonNode::MakeObject();
    request->Set("sid", JsonNode::MakeLeaf(socket_->SessionId()));
    request->Set("profileId", JsonNode::MakeLeaf(screen_.profileId ? screen_.profileId() : ""));
    request->Set("profileName", JsonNode::MakeLeaf(screen_.profileName ? screen_.profileName() : ""));
    request->Set("playerData", selectedPlayer->jsonNode);
    if (screen_.sessionToken && !screen_.sessionToken().empty())
        request->Set("sessionToken", JsonNode::MakeLeaf(screen_.sessionToken()));
    socket_->Emit(std::string(ServerRequests::requestBattle), request);
    // Has to be set before the check below: without a pending request DisconnectPvp returns early,
    // and a connection already lost would be neither closed nor reported.
    pendingPvpBattle_ = true;
    CloseWhenDisconnected();
    // A check left over from an earlier request is cancelled so that a single one runs; it catches
    // a drop that no "disconnect" event announced.
    engine::Runtime::Current().Cancel(closeCheck_);
    closeCheck_ = engine::Runtime::Current().Every(this, 3.0, [this] { CloseWhenDisconnected(); });
    socket_->On(std::string(ServerRequests::startBattle), [this](const NodePtr& p) { OnStartBattle(p); });
    Log::Info("[SocketIO] connected: " + socket_->SessionId());
    if (screen_.pvpButton) screen_.pvpButton("button_battle3", true);
}

void PvpTrialController::CloseWhenDisconnected() {
    if (!socket_->IsConnected()) ConnectionLost("");
}

// Looks from the battle's current turn onward for a received record with a cell index above 0;
// earlier turns and records with 0 or less do not count. Outside a PvP battle the answer is false,
// so a drop while still seeking is handled at once.
bool PvpTrialController::HasUnplayedMove() const {
    if (!screen_.inPvpBattle || !screen_.inPvpBattle()) return false;
    if (battle_.isBattleEnd) return true;  // settling: its close-down gives the connection up itself
    for (auto turn = battle_.battleTurns.lower_bound(battle_.turn()); turn != battle_.battleTurns.end();
         ++turn)
        if (turn->second.cellIndex() > 0) return true;
    return false;
}

void PvpTrialController::ConnectionLost(const std::string& event) {
    // A move that arrived before the connection dropped (the winner's last
    // blow, sent just before it left) is still played, so both devices end
    // the battle alike; then the connection is given up.
    if (!HasUnplayedMove()) return DisconnectPvp(event);
    // The event and the periodic check can report the same drop; the first report starts the wait
    // and later ones are ignored until it ends.
    if (playingLastMoves_) return;
    playingLastMoves_ = true;
    // The lambda takes its values as parameters because a coroutine keeps copies of those, while
    // captures would die with the temporary lambda as the task runs on. It looks every 0.25
    // seconds, at most 60 times within the 15 seconds of kLastMovesSeconds.
    engine::Runtime::Current().Start(this, [](PvpTrialController* self, std::string cause) -> engine::Task<> {
        for (double waited = 0; self->HasUnplayedMove() && waited < kLastMovesSeconds; waited += 0.25)
            co_await engine::WaitSeconds(0.25);
        self->playingLastMoves_ = false;
        self->DisconnectPvp(cause);
    }(this, event));
}

// ---- the match ----

void PvpTrialController::OnStartBattle(const NodePtr& payload) {
    if (!payload || !payload->IsObject() || !payload->Get("opponentData")->IsObject()) {
        Log::Error("[SocketIO] startBattle without an opponent record: {}",
                   payload ? payload->ToString() : "none");
        return DisconnectPvp("");
    }
    opponent = std::make_shared<Player>(payload->Get("opponentData"));
    opponent->SetSocketId(payload->Get("opponentSid")->Value());
    // Only the text "true" makes this device the guest; with another value it is the host and
    // enters the battle without waiting.
    isGuest = payload->Get("isGuest")->Value() == "true";
    opponentProfileName = payload->Get("opponentProfileName")->Value();
    // Leftover turns have to go before the receive handler is installed, because DelayedGoBattle
    // takes a non-empty map as the sign that the host has begun.
    battle_.battleTurns.clear();
    // One match per request: a further "startBattle" must not replace the opponent.
    socket_->Off(std::string(ServerRequests::startBattle));
    Log::Info("[SocketIO] startBattle received");
    socket_->On(std::string(ServerRequests::disconnect), [this](const NodePtr&) {
        socket_->Off(std::string(ServerRequests::disconnect));
        ConnectionLost(std::string(ServerRequests::disconnect));
    });
    socket_->On(std::string(ServerRequests::receiveBattleTurn),
                [this](const NodePtr& p) { OnReceiveBattleTurn(p); });
    if (screen_.offerMatch)
        screen_.offerMatch(
            opponentProfileName, ConfigSeconds(&Data::Config::pvpPendingCountdown, "pvpPendingCountdown", 10),
            [this] { AcceptMatch(); }, [this] { DisconnectPvp(""); });
}

// A malformed turn is logged and dropped while the connection stays up, unlike a malformed
// "startBattle", which gives the request up.
void PvpTrialController::OnReceiveBattleTurn(const NodePtr& payload) {
    const NodePtr record = payload && payload->IsObject() ? payload->Get("battleTurn") : nullptr;
    if (!record || !record->IsObject()) {
        Log::Error("[SocketIO] receiveBattleTurn without a turn record: {}",
                   payload ? payload->ToString() : "none");
        return;
    }
    Log::Info("[SocketIO] receiveBattleTurn: " + record->ToString());
    battle_.ReceiveBattleTurn(Data::BattleTurn(record));
}

void PvpTrialController::AcceptMatch() {
    if (!opponent) return;
    if (!isGuest) {
        if (screen_.goBattle) screen_.goBattle(opponent, false, selectedPlayer);
        return;
    }
    if (screen_.loadingCover) screen_.loadingCover(true);
    engine::Runtime::Current().Start(this, DelayedGoBattle());
}

// Lets the guest wait for the host's first turn, a second at a time. The budget adds the
// connection timeout to the offer's countdown, which leaves room for a host that accepts late: 10
// and a timeout of 5 start it at 15.
engine::Task<> PvpTrialController::DelayedGoBattle() {
    int budget = ConfigSeconds(&Data::Config::pvpPendingCountdown, "pvpPendingCountdown", 10) +
                 static_cast<int>(ConnectionTimeout());
    int taken = 0;
    do {
        taken = budget--;
        // The map is tested again before the wait, so a turn that is already here costs no delay.
        if (taken >= 0 && battle_.battleTurns.empty()) co_await engine::WaitSeconds(1.0);
    } while (battle_.battleTurns.empty() && taken >= 0);
    if (budget >= 0 && !battle_.battleTurns.empty()) {
        if (screen_.loadingCover) screen_.loadingCover(false);
        if (screen_.goBattle) screen_.goBattle(opponent, true, selectedPlayer);
        co_return;
    }
    DisconnectPvp("");
}

// Here "sid" is the peer's socket id, whereas in the battle request it is this device's own.
// Without an opponent the turn is dropped.
void PvpTrialController::SendBattleTurn(const Data::BattleTurn& turn) {
    if (!opponent) return;
    auto message = JsonNode::MakeObject();
    message->Set("sid", JsonNode::MakeLeaf(opponent->socketId()));
    message->Set("battleTurnData", turn.jsonNode);
    socket_->Emit(std::string(ServerRequests::sendBattleTurn), message);
}

// Afterwards a "disconnect" event no longer reaches ConnectionLost, though the periodic check goes
// on.
void PvpTrialController::StopBattleEvents() {
    socket_->Off("terminateBattle");
    socket_->Off(std::string(ServerRequests::disconnect));
}

// ---- giving up ----

void PvpTrialController::DisconnectPvp(const std::string& event) {
    // Each call ends the battle state, but the socket is closed and the notice shown only while a
    // request is pending; a repeated call returns before that. The periodic check stops first, or
    // it would find the closed socket and come back here.
    engine::Runtime::Current().Cancel(closeCheck_);
    closeCheck_ = 0;
    if (!event.empty()) Log::Info("[SocketIO] socket disconnected by " + event);
    battle_.CancelAutoCell();
    battle_.isBattleEnd = true;
    battle_.battleTurns.clear();
    if (screen_.withdrawOffer) screen_.withdrawOffer();
    if (!pendingPvpBattle_) return;
    RequestPvpBattle();  // pending: closes the socket
    if (!screen_.notice) return;
    // The way back from the battle waits for the notice, and whether the battle screen is up is
    // asked only then, since it may have changed meanwhile.
    screen_.notice("socketDisconnect", [this] {
        if (screen_.inPvpBattle && screen_.inPvpBattle() && screen_.returnFromBattle)
            screen_.returnFromBattle();
        if (screen_.loadingCover) screen_.loadingCover(false);
    });
}

// ---- focus ----

void PvpTrialController::OnFocus(bool focused) {
    if (!focused) {
        RunTimeoutThread(ConfigSeconds(&Data::Config::inactiveSocketTimeout, "inactiveSocketTimeout", 30));
        return;
    }
    // The timer is joined before the connection is looked at. If that dropped in the background,
    // RequestPvpBattle takes its cancel branch, so the button resets without a notice.
    CancelTimeoutThread();
    if (pendingPvpBattle_ && !socket_->IsConnected()) RequestPvpBattle();
}

// Replaces a timer that is still running. The flag is reset without the lock because the old
// thread has been joined and the new one has not started. The captured shared pointer keeps the
// runtime alive until the thread is done.
void PvpTrialController::RunTimeoutThread(double seconds) {
    CancelTimeoutThread();
    timeoutCancelled_ = false;
    auto runtime = engine::Runtime::CurrentShared();
    timeoutThread_ = std::thread([this, seconds, runtime] {
        std::unique_lock lock(timeoutMutex_);
        // The result is the predicate's: true means cancelled, false that the time ran out. A
        // spurious wake-up goes back to sleep for the time left.
        const bool cancelled = timeoutWake_.wait_for(lock, std::chrono::duration<double>(seconds),
                                                     [this] { return timeoutCancelled_; });
        if (cancelled || !socket_->IsConnected()) return;
        // Only the game thread touches the battle and the socket's handlers.
        runtime->Post(this, [this] { DisconnectPvp(""); });
    });
}

// Does no harm when no timer is running. The flag is set under the mutex so that the thread cannot
// miss it between its test and falling asleep; the inner scope frees the mutex before the join,
// since the thread needs it to wake and finish.
void PvpTrialController::CancelTimeoutThread() {
    {
        std::lock_guard lock(timeoutMutex_);
        timeoutCancelled_ = true;
    }
    timeoutWake_.notify_all();
    if (timeoutThread_.joinable()) timeoutThread_.join();
}

}  // namespace Tamarind::Controller
