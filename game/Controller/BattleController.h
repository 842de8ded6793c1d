#pragma once

#include <array>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/runtime/Runtime.h"
#include "engine/runtime/Task.h"
#include "game/Battle/BattlePatterns.h"
#include "game/Battle/BattleView.h"
#include "game/Battle/FighterTechniques.h"
#include "game/Data/BattleRoutine.h"
#include "game/Data/BattleTurn.h"
#include "game/Data/Player.h"

namespace Tamarind::Controller {

class BattleHost;

// Runs one battle at a time between the local fighter (`self`) and an
// `opponent` on the 3 x 3 grid: set-up, moves and their resolution, rounds,
// the end checks and the settlement written into the local fighter's record.
// Every step runs on the runtime as tasks owned by this controller.
class BattleController {
public:
    enum class CellActions { Attack = 0, Mana = 1, None = 2, Strike = 3 };

    // The network side of PvP: sends a turn record to the peer and gives the
    // connection up. Received records come back through ReceiveBattleTurn.
    class PvpLink {
    public:
        virtual ~PvpLink() = default;
        virtual void SendBattleTurn(const Data::BattleTurn& turn) = 0;
        virtual void DisconnectPvp() = 0;
        // The battle is over: stop listening to "terminateBattle" and "disconnect".
        virtual void StopBattleEvents() {}
    };

    explicit BattleController(BattleHost* host = nullptr);
    ~BattleController();
    BattleController(const BattleController&) = delete;
    BattleController& operator=(const BattleController&) = delete;

    // Starts a battle. `self` is used only in PvP (fought on a copy); otherwise
    // the game's player from the host fights.
    void Init(std::shared_ptr<Data::Player> opponent, bool isPVP, bool isGuest,
              std::shared_ptr<Data::Player> self = nullptr);

    // --- the player's input ---
    void OnCellClick(int cellIndex);
    void QuitBattle();
    void ResetQuitBattle();
    void EndGameButton();
    void Revival();
    void OpenOpponentStatusPopup();
    // The local fighter's move chosen by the AI (the PvP automatic move).
    void RunTurnAI();
    void CancelAutoCell();
    // The battle waits for the local fighter's touch.
    bool AwaitingLocalMove() const { return awaitingLocalMove_ && currentCell == 0 && !isBattleEnd; }

    // --- PvP ---
    // A record from the peer replaces the local record of its turn whole.
    void ReceiveBattleTurn(const Data::BattleTurn& turn);
    // Gives the connection up (a lost or misbehaving peer): the battle ends
    // without settlement.
    void GiveUpPvp(const std::string& reason);

    // --- state ---
    int round() const { return round_; }
    void SetRound(int value);
    int turn() const { return turn_; }
    void SetTurn(int value);
    Data::BattleTurn& CurrentTurn();

    std::shared_ptr<Data::Player> self;
    std::shared_ptr<Data::Player> opponent;
    bool isPVP = false;
    bool isGuest = false;
    std::map<int, Data::BattleTurn> battleTurns;
    bool selfSide = false;
    bool isBattleEnd = false;
    bool isQuitBattle = false;
    bool quitBattleClicked = false;
    bool pressedCell = false;
    // The cell being played this turn; 0 for none.
    int currentCell = 0;
    std::function<void()> victoryCallback;
    std::function<void()> defeatCallback;

    BattlePatterns::Grid cells;
    // Slot names (base pattern and orientation digit) of each fighter's three
    // style slots; they stay from one battle to the next, as the views do.
    std::array<std::string, 3> selfStyleSlots;
    std::array<std::string, 3> opponentStyleSlots;

    // --- wiring ---
    BattleView* view = nullptr;  // the battle screen; none: nothing shown
    PvpLink* pvpLink = nullptr;
    // Presentation waits take no time (simulations, tests, benchmarks).
    bool fastForward = false;
    // The local fighter's moves are chosen by the AI as well (simulations).
    bool autoPlaySelf = false;
    // One line per move, naming host and guest (the same on both PvP devices).
    std::vector<std::string> turnLog;
    // The settlement has run and the screen has closed down.
    bool closedDown = false;

    // --- pieces of the flow, public for the tests ---
    void SetSelfSide();
    // The fighter who acts first at round starts: the larger tackleCurrent, on
    // a tie the host's fighter.
    Data::Player& FirstInInitiative();
    void CheckVictory();
    // Hint markers for the local fighter; answers the hinted slot or -1.
    int SetMarker();
    void ResetMarkers();
    std::string BattleReport() const;

private:
    BattleView& View() { return view ? *view : defaultView_; }
    engine::Runtime& Runtime() const;
    bool IsSelf(const Data::Player& fighter) const { return &fighter == self.get(); }
    FighterTechniques& TechniquesOf(const Data::Player& fighter) {
        return IsSelf(fighter) ? selfTech_ : opponentTech_;
    }
    const char* HostOrGuest(bool local) const { return (local != isGuest) ? "host" : "guest"; }

    void InitPlayer(Data::Player& fighter);
    void InitGrid();
    bool ResetBattle();
    static void ResetBuffer(Data::Player& fighter);

    bool SetBattleGridAndSlots(bool resetStyleSlots);
    bool SetGridCells();
    bool ResetStyleSlots();
    bool ResetPlayerStyleSlots(Data::Player& fighter, const std::string& given, std::string& result);
    void SendCurrentTurn();

    engine::Task<> BattleFlow();
    engine::Task<> RunTurn(int cellIndex, const Data::BattleTurn* received);
    engine::Task<> HitOrMiss(Data::Player& attacker, Data::Player& defender, const Data::Style& style,
                             int slot, int dodgeNet, int dodgeRand);
    engine::Task<> StartSkillEffect(const Data::Style& style, bool attackerIsSelf);
    bool RunTurnEnd();
    engine::Task<> PrepareNextTurn();
    engine::Task<int> RunPvpOpponentTurn(Data::BattleTurn& received);
    engine::Task<> BattleEnd(bool isVictory, double waitseconds);
    void BattleEndCallback(bool isVictory);

    void RunStyle(Data::Player& attacker, Data::Player& defender, const Data::Style& style, int slot);
    void RunSpell(Data::Player& attacker, Data::Player& defender);
    void RunSpellOnBothSides();
    void RunStyleRoutine(Data::Player& attacker, Data::Player& defender);
    void RunStyleRoutineOnBothSides();

    int ChooseAICell();
    void ScheduleAutoCell();
    void StartAutoCellNotice();
    void StartGridMask();
    void UpdateBars();
    void Notice(const std::string& id, const std::string& text, int type, std::function<void()> finished);
    void SetNoticesEnabled(bool enabled);
    double Pause(double seconds) const { return fastForward ? 0.0 : seconds; }
    void Log(const std::string& line) const;

    BattleHost* host_;
    // Where this controller's tasks run: the runtime current when it was made.
    std::weak_ptr<engine::Runtime> runtime_;
    BattleView defaultView_;
    int round_ = 0;
    int turn_ = 0;
    bool awaitingLocalMove_ = false;
    int pendingCell_ = 0;
    engine::CallId autoCellCall_ = 0;
    engine::CallId autoNoticeCall_ = 0;
    FighterTechniques selfTech_;
    FighterTechniques opponentTech_;
    std::function<void()> checkVictory_;
};

}  // namespace Tamarind::Controller
