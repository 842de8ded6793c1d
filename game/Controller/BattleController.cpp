/*
 * Plays one battle as a coroutine owned by this object. Init prepares both fighters, the board and
 * the slots, then starts BattleFlow, which repeats four steps: get a cell, RunTurn, RunTurnEnd,
 * PrepareNextTurn. The cell comes from the AI, from the peer's record in battleTurns, or through
 * pendingCell_, which a touch or the auto-move timer fills. In PvP the host deals and each side
 * sends its move with its rolls, so both machines can compute the same result. isBattleEnd stops
 * the loop and its waits for input, and BattleEnd settles the outcome.
 */
#include "game/Controller/BattleController.h"

#include <algorithm>
#include <cmath>
#include <coroutine>
#include <utility>

#include "engine/audio/Audio.h"
#include "engine/json/JsonParser.h"
#include "engine/log/Log.h"
#include "engine/math/Arith.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/Wait.h"
#include "game/Battle/BattleAI.h"
#include "game/Battle/BattleRules.h"
#include "game/Battle/BattleSound.h"
#include "game/Controller/BattleHost.h"
#include "game/Controller/GameController.h"
#include "game/Controller/MainController.h"
#include "game/Data/BattleOperation.h"
#include "game/Data/Condition.h"
#include "game/Data/ViewList.h"

namespace Tamarind::Controller {

using Data::BattleOperation;
using Data::BattleRoutine;
using Data::BattleTurn;
using Data::Player;
using Data::Spell;
using Data::Style;

namespace {

// A wait of the runtime clock that is skipped when it is not positive, so a
// fast-forwarded battle runs its presentation without frames.
class BattleWait {
public:
    // The negated comparison also skips a NaN length, which a test for zero or less would let
    // through.
    explicit BattleWait(double seconds) : wait_(seconds), skip_(!(seconds > 0)) {}
    bool await_ready() const noexcept { return skip_; }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> handle) {
        wait_.await_suspend(handle);
    }
    void await_resume() noexcept {
        if (!skip_) wait_.await_resume();
    }

private:
    engine::WaitSeconds wait_;
    bool skip_;
};

// Lengths of the effects, fixed by the game's design.
constexpr double kHitSeconds = 1.0;
constexpr double kExplodeSeconds = 1.5;
constexpr double kMissSeconds = 1.5;
constexpr double kManaSelfSeconds = 1.5;
constexpr double kManaOpponentSeconds = 1.0;
constexpr double kGridChangeSeconds = 0.6;
constexpr double kBetweenTurnsSeconds = 0.3;
// Subtracted from the banner's length: a banner of 1.6 makes the flow wait 1.0, so the hit starts
// while the banner is still playing.
constexpr double kSkillBannerShortening = 0.6;
constexpr int kDefaultAutoCellDelay = 10;

int AutoCellDelay() {
    const auto& config = GameController::config;
    return config && config->HasKey("pvpAutoCellDelay") ? config->pvpAutoCellDelay() : kDefaultAutoCellDelay;
}

}  // namespace

BattleController::BattleController(BattleHost* host)
    : host_(host), runtime_(engine::Runtime::CurrentShared()) {
    for (int i = 0; i < 9; ++i) cells[i].cellIndex = i + 1;
    // Passed to the techniques, so that an operation or routine can have the outcome checked in
    // the middle of a move.
    checkVictory_ = [this] { CheckVictory(); };
}

BattleController::~BattleController() {
    // The flow and the timers refer to this object, so they must be gone before it is; an expired
    // runtime has nothing left to stop.
    if (auto runtime = runtime_.lock()) runtime->StopAll(this);
}

engine::Runtime& BattleController::Runtime() const {
    auto runtime = runtime_.lock();
    return runtime ? *runtime : engine::Runtime::Current();
}

void BattleController::Log(const std::string& line) const {
    if (BattleOperation::diagnostics) engine::Log::Info(line);
}

void BattleController::SetRound(int value) {
    round_ = value;
    if (self) self->round = value;
    if (opponent) opponent->round = value;
}

void BattleController::SetTurn(int value) {
    turn_ = value;
    // An existing record is kept, because the peer's record for this turn may have arrived before
    // the local flow reached it.
    if (!battleTurns.count(value)) battleTurns.emplace(value, BattleTurn(value));
}

// Finds or creates the record, so it works even after battleTurns was cleared. Don't hold the
// reference across a wait: GiveUpPvp clears the map.
BattleTurn& BattleController::CurrentTurn() {
    auto it = battleTurns.find(turn_);
    if (it == battleTurns.end()) it = battleTurns.emplace(turn_, BattleTurn(turn_)).first;
    return it->second;
}

// ---- start ----

void BattleController::Init(std::shared_ptr<Player> opponentFighter, bool pvp, bool guest,
                            std::shared_ptr<Player> selfFighter) {
    // Ends the flow and timers of an earlier battle before the fighters they refer to are
    // replaced.
    Runtime().StopAll(this);
    closedDown = false;
    turnLog.clear();
    StartGridMask();
    isPVP = pvp;
    isGuest = pvp && guest;
    if (isPVP) {
        // PvP fights on a copy, so the saved career is untouched.
        auto copy = selfFighter ? engine::json::Parse(selfFighter->ToString()) : nullptr;
        self =
            std::make_shared<Player>(copy && copy->IsObject() ? copy : engine::json::JsonNode::MakeObject());
    } else {
        // Outside PvP this is the game's own player object, so what the battle changes stays with
        // him; selfFighter steps in when the host has none.
        self = host_ ? host_->GamePlayer() : selfFighter;
        if (!self)
            self = selfFighter ? selfFighter : std::make_shared<Player>(engine::json::JsonNode::MakeObject());
    }
    opponent =
        opponentFighter ? opponentFighter : std::make_shared<Player>(engine::json::JsonNode::MakeObject());
    opponent->absentAttributesAreZero = true;
    // Nothing of the set-up is announced.
    SetNoticesEnabled(false);
    if (host_) host_->LinkPlayer(*self);
    View().ShowOpponent(*opponent);

    InitPlayer(*self);
    InitPlayer(*opponent);
    InitGrid();
    // For a guest, the host's turn 0 record must have come in through ReceiveBattleTurn by now;
    // without a valid board and slots in it the battle is given up and no flow starts.
    if (!ResetBattle()) return;
    Runtime().Start(this, BattleFlow());
}

void BattleController::ResetBuffer(Player& fighter) {
    fighter.attackExtra = 0;
    fighter.defenseExtra = 0;
    fighter.shieldExtra = 0;
    fighter.dodgeExtra = 0;
    fighter.hitrateExtra = 0;
    fighter.explodeExtra = 0;
    fighter.tackleExtra = 0;
}

void BattleController::InitPlayer(Player& fighter) {
    fighter.styleSlots = View().SlotViews(IsSelf(fighter));
    ResetBuffer(fighter);
    // The player keeps the health he has outside PvP.
    if (fighter.isNPC() || isPVP) fighter.SetHealth(fighter.healthMax());
    fighter.SetMana(fighter.manaMax() / 5);
    fighter.tackleCurrent = fighter.tackle() + fighter.tackleExtra;
    fighter.cellPattern.clear();
    fighter.lastCellAction = 0;
    fighter.ResetSelectedStyles();
    fighter.ResetSelectedSpell();
}

void BattleController::InitGrid() {
    for (CellHelper& cell : cells) {
        cell.state = CellHelper::States::None;
        cell.isMarked = false;
    }
    View().RefreshCells(cells);
}

// Turn 0 is no move: its record carries the first board and both fighters' slots from host to
// guest. Play starts at turn 1.
bool BattleController::ResetBattle() {
    SetTurn(0);
    if (!SetBattleGridAndSlots(true)) return false;
    SetTurn(1);
    SetRound(1);
    View().SetRoundLabel(round_);
    View().HideEnd();
    isBattleEnd = false;
    isQuitBattle = false;
    quitBattleClicked = false;
    SetNoticesEnabled(false);
    pressedCell = false;
    currentCell = 0;
    pendingCell_ = 0;
    awaitingLocalMove_ = false;
    ResetMarkers();
    // The spells run before SetSelfSide, so a change they make to tackleCurrent already counts in
    // deciding who begins.
    RunSpellOnBothSides();
    SetSelfSide();
    UpdateBars();
    if (BattleOperation::diagnostics) Log(BattleReport());
    return true;
}

// Runs once for each board. Example without extras: tackle 12 for self and 10 for the opponent
// lets self begin and lifts the opponent to 20; on the next board he leads 20 to 12, begins, and
// self rises to 24. On a tie the host begins, which both machines agree on; outside PvP that is
// the local fighter.
void BattleController::SetSelfSide() {
    if (self->tackleCurrent != opponent->tackleCurrent)
        selfSide = self->tackleCurrent > opponent->tackleCurrent;
    else
        selfSide = !isGuest;
    // Initiative accumulates for the one who waited.
    Player& waiting = selfSide ? *opponent : *self;
    waiting.tackleCurrent += waiting.tackle() + waiting.tackleExtra;
}

// Uses SetSelfSide's tie rule but changes nothing, so a tie puts the host's fighter first on both
// machines.
Player& BattleController::FirstInInitiative() {
    if (self->tackleCurrent != opponent->tackleCurrent)
        return self->tackleCurrent > opponent->tackleCurrent ? *self : *opponent;
    return isGuest ? *opponent : *self;
}

// ---- boards and slots ----

bool BattleController::SetBattleGridAndSlots(bool resetStyleSlots) {
    if (!SetGridCells()) return false;
    if (resetStyleSlots && !ResetStyleSlots()) return false;
    // The host sends after the dealing is done, so the guest gets a complete record: the board
    // and, on turn 0, the slots.
    if (isPVP && !isGuest) SendCurrentTurn();
    return true;
}

bool BattleController::SetGridCells() {
    // The held cells belong to the old board; left in place they could complete patterns on the
    // new one.
    self->cellPattern.clear();
    opponent->cellPattern.clear();
    BattleTurn& record = CurrentTurn();
    std::string actions;
    if (!isGuest) {
        actions = BattlePatterns::DealBoard(engine::Random::Current());
        record.SetCellActions(actions);
    } else {
        actions = record.cellActions();
        if (!BattleTurn::IsBoardText(actions)) {
            GiveUpPvp("a board must be nine digits 0-2, turn " + std::to_string(turn_) +
                      " has: " + record.ToString());
            return false;
        }
    }
    BattlePatterns::SetBoard(cells, actions);
    View().RefreshCells(cells);
    Log("cellActions: " + actions);
    return true;
}

bool BattleController::ResetStyleSlots() {
    BattleTurn& record = CurrentTurn();
    std::string built;
    if (!isGuest) {
        ResetPlayerStyleSlots(*self, "", built);
        record.SetHostStyleSlots(built);
        ResetPlayerStyleSlots(*opponent, "", built);
        record.SetGuestStyleSlots(built);
        return true;
    }
    // The record is written from the host's view, so for a guest the sides swap. Both texts are
    // checked before either is applied.
    const std::string mine = record.guestStyleSlots();
    const std::string theirs = record.hostStyleSlots();
    if (!BattleTurn::IsSlotText(mine) || !BattleTurn::IsSlotText(theirs)) {
        GiveUpPvp(
            "style slots must be twelve characters (three cell digits 1-9 and an orientation 0-3 each), "
            "turn 0 has: " +
            record.ToString());
        return false;
    }
    ResetPlayerStyleSlots(*self, mine, built);
    ResetPlayerStyleSlots(*opponent, theirs, built);
    return true;
}

bool BattleController::ResetPlayerStyleSlots(Player& fighter, const std::string& given, std::string& result) {
    fighter.ResetSelectedStyles();
    const bool local = IsSelf(fighter);
    auto& names = local ? selfStyleSlots : opponentStyleSlots;
    result = BattlePatterns::DealSlots(fighter, names, given, engine::Random::Current());
    // A slot name holds three pattern digits and an orientation: 1232 shows pattern 123 turned by
    // two quarters. A fighter with two selected styles gets slots 0 and 1 shown and slot 2 hidden.
    for (int k = 0; k < 3; ++k)
        View().SetStyleSlot(local, k, names[k].substr(0, 3), names[k][3] - '0',
                            static_cast<int>(fighter.selectedStyles.size()) > k);
    // Must follow the dealing: the routines are built from the selected styles and later found by
    // the same index.
    TechniquesOf(fighter).Build(fighter);
    return true;
}

void BattleController::SendCurrentTurn() {
    if (pvpLink) pvpLink->SendBattleTurn(CurrentTurn());
}

// Replaces the whole record of that turn. The waiting loops look into battleTurns by turn number,
// so storing it is the signal they need.
void BattleController::ReceiveBattleTurn(const BattleTurn& turn) {
    battleTurns.insert_or_assign(turn.turn(), turn);
}

// ---- the flow ----

engine::Task<> BattleController::BattleFlow() {
    co_await BattleWait(Pause(0.2));
    if (host_) host_->BlackMask(false, 0.2);
    View().SetBattleMask(true);
    const double banner = View().PlayStartBanner();
    co_await BattleWait(Pause(banner));
    View().ResetStartBanner();

    bool first = true;
    while (!isBattleEnd) {
        int cell = 0;
        BattleTurn received;
        bool remote = false;
        if (isPVP && !selfSide) {
            received = CurrentTurn();
            cell = co_await RunPvpOpponentTurn(received);
            // 0 means there is no usable move: the battle has ended or was just given up.
            if (cell == 0) co_return;
            remote = true;
        } else if (!selfSide) {
            StartGridMask();
            cell = ChooseAICell();
        } else {
            View().StopGridMask();
            if (!first) {
                const int hinted = SetMarker();
                if (hinted >= 0) co_await BattleWait(Pause(View().PulseStyleSlot(hinted)));
            }
            View().SetBattleMask(false);
            if (!first) BattleSound::PlayTurnPlayer();
            if (isPVP) ScheduleAutoCell();
            UpdateBars();
            if (autoPlaySelf) {
                cell = ChooseAICell();
            } else {
                awaitingLocalMove_ = true;
                pendingCell_ = 0;
                // Touches and the auto-move timer don't play the move themselves; they fill
                // pendingCell_, and the flow goes on from here.
                co_await engine::WaitUntil([this] { return pendingCell_ != 0 || isBattleEnd; });
                awaitingLocalMove_ = false;
                cell = std::exchange(pendingCell_, 0);
            }
            if (isBattleEnd || cell == 0) break;
        }
        first = false;
        // The received record is a copy in this coroutine's frame, so RunTurn can read it while
        // newer records arrive or the map is cleared.
        co_await RunTurn(cell, remote ? &received : nullptr);
        if (isBattleEnd || !RunTurnEnd()) break;
        co_await PrepareNextTurn();
    }
}

int BattleController::ChooseAICell() {
    // The level is the opponent's, also when the move is the local fighter's.
    return BattleAI::GetAICell(cells, *self, *opponent, opponent->ai(), engine::Random::Current());
}

void BattleController::OnCellClick(int cellIndex) {
    // Only free cells take touches, and only while the local move is open
    // (the covers keep every other touch off the grid).
    if (cellIndex < 1 || cellIndex > 9 || !cells[cellIndex - 1].IsFree() || !awaitingLocalMove_) return;
    // Two guards against double moves: pressedCell holds until StartGridMask's cover is solid,
    // currentCell until RunTurnEnd clears it for the next turn.
    if (pressedCell) return;
    pressedCell = true;
    if (currentCell != 0 || !selfSide || isBattleEnd) return;
    View().SetBattleMask(true);
    currentCell = cellIndex;
    ResetMarkers();
    StartGridMask();
    pendingCell_ = cellIndex;
}

// The time limit's move for the local fighter. It is handed over the same way as a touch and gives
// way when one has already set currentCell.
void BattleController::RunTurnAI() {
    if (!awaitingLocalMove_ || currentCell != 0 || isBattleEnd) return;
    StartGridMask();
    const int cell = ChooseAICell();
    if (cell == 0) return;
    View().SetBattleMask(true);
    currentCell = cell;
    ResetMarkers();
    pendingCell_ = cell;
}

void BattleController::ScheduleAutoCell() {
    CancelAutoCell();
    const int delay = AutoCellDelay();
    autoCellCall_ = Runtime().After(this, delay, [this] {
        autoCellCall_ = 0;
        RunTurnAI();
    });
    // Integer half: a delay of 10 warns after 5 seconds, a delay of 9 after 4.
    autoNoticeCall_ = Runtime().After(this, delay / 2, [this] {
        autoNoticeCall_ = 0;
        StartAutoCellNotice();
    });
}

void BattleController::StartAutoCellNotice() {
    SetNoticesEnabled(true);
    Notice("pvpAutoCellDelay", std::to_string(AutoCellDelay() / 2), 0, nullptr);
    SetNoticesEnabled(false);
}

void BattleController::CancelAutoCell() {
    Runtime().Cancel(autoCellCall_);
    Runtime().Cancel(autoNoticeCall_);
    autoCellCall_ = autoNoticeCall_ = 0;
}

void BattleController::StartGridMask() {
    const double fade = Pause(View().StartGridMask());
    if (fade <= 0) {
        View().GridMaskSolid();
        pressedCell = false;
        return;
    }
    Runtime().After(this, fade, [this] {
        View().GridMaskSolid();
        pressedCell = false;
    });
}

void BattleController::UpdateBars() {
    View().UpdateBars(*self, *opponent, isPVP);
}

// ---- a move ----

engine::Task<> BattleController::RunTurn(int cellIndex, const BattleTurn* received) {
    // Stops the pending warning and auto move, so that neither comes up while this move plays.
    CancelAutoCell();
    if (isBattleEnd) co_return;
    if (cellIndex < 1 || cellIndex > 9 || !cells[cellIndex - 1].IsFree()) {
        engine::Log::Error("battle: no move on cell {} of turn {}, it is not a free cell", cellIndex, turn_);
        co_return;
    }
    Player& attacker = selfSide ? *self : *opponent;
    Player& defender = selfSide ? *opponent : *self;
    const bool attackerIsSelf = selfSide;
    const char* side = attackerIsSelf ? "Self" : "Opponent";
    const char* otherSide = attackerIsSelf ? "Opponent" : "Self";
    CellHelper& cell = cells[cellIndex - 1];
    // Saved before the cell is marked as taken: what it held decides the mana and attack branches
    // below.
    const CellHelper::States cellState = cell.state;
    cell.state = attackerIsSelf ? CellHelper::States::Self : CellHelper::States::Opponent;
    View().RefreshCells(cells);
    co_await BattleWait(Pause(View().PlayCellTaken(cell)));

    const int hitNet = BattleRules::HitNet(attacker.hitrateCurrent(), defender.dodgeCurrent());
    const int dodgeNet = BattleRules::DodgeNet(attacker.hitrateCurrent(), defender.dodgeCurrent());
    int hitrateRand = 0;
    int dodgeRand = 0;
    // The peer's rolls are reused instead of drawn, so that a dodge or explosion there is one here
    // too.
    if (received) {
        hitrateRand = received->hitrateRand();
        dodgeRand = received->dodgeRand();
    } else {
        auto& random = engine::Random::Current();
        hitrateRand = random.Range(1, 100);
        dodgeRand = random.Range(1, 100);
    }
    if (isPVP && !received) {
        // Filled and sent before the rest of the move plays, so the peer needn't wait for this
        // side's effects.
        BattleTurn& record = CurrentTurn();
        record.SetSide(isGuest ? 1 : 0);
        record.SetHitrateRand(hitrateRand);
        record.SetDodgeRand(dodgeRand);
        record.SetCellIndex(cellIndex);
        SendCurrentTurn();
    }

    // With a hitNet of 30, rolls up to 30 explode. explodeCurrent is a percentage set anew for
    // each move, and 100 leaves the damage as it is.
    if (hitrateRand <= hitNet) {
        attacker.explodeCurrent = attacker.explode() + attacker.explodeExtra;
        Log(std::string("Attacker: ") + side + " Exploded!!!");
    } else {
        attacker.explodeCurrent = 100;
    }

    std::string what;
    const int healthBefore = defender.health();
    // Order of precedence: a strike beats a style, a style beats what the cell held. Mana is paid
    // before the dodge is decided, so a miss costs it too.
    if (BattlePatterns::CheckStrike(cellIndex, attacker)) {
        what = "Strike";
        Log(std::string("Attacker: ") + side + " Strike");
        attacker.SetMana(attacker.mana() - attacker.strike->GetManaRequired());
        UpdateBars();
        const Style strike = *attacker.strike;
        co_await StartSkillEffect(strike, attackerIsSelf);
        co_await HitOrMiss(attacker, defender, strike, -1, dodgeNet, dodgeRand);
    } else if (const Style* found = BattlePatterns::CheckStyle(cellIndex, attacker);
               found && attacker.mana() >= found->GetManaRequired()) {
        what = "Style";
        Log(std::string("Attacker: ") + side + " Style");
        const Style style = *found;
        const int slot = static_cast<int>(found - attacker.selectedStyles.data());
        co_await BattleWait(Pause(View().FlashStyleSlot(attackerIsSelf, slot)));
        attacker.SetMana(attacker.mana() - style.GetManaRequired());
        UpdateBars();
        co_await StartSkillEffect(style, attackerIsSelf);
        co_await HitOrMiss(attacker, defender, style, slot, dodgeNet, dodgeRand);
    } else if (cellState == CellHelper::States::Mana) {
        // Also reached when a style was completed but its mana was short.
        what = "Mana";
        Log(std::string("Attacker: ") + (attackerIsSelf ? "Player" : "Opponent") + " Normal");
        const int gain = attacker.manaMax() / 5;
        attacker.SetMana(attacker.mana() + gain);
        UpdateBars();
        View().StartManaEffect(gain, attackerIsSelf);
        co_await BattleWait(Pause(attackerIsSelf ? kManaSelfSeconds : kManaOpponentSeconds));
    } else if (cellState == CellHelper::States::Attack) {
        Log(std::string("Attacker: ") + (attackerIsSelf ? "Player" : "Opponent") + " Normal");
        // A dodgeNet of 20 dodges on rolls up to 20; from 21 on the attack lands.
        if (dodgeNet >= dodgeRand) {
            what = "Dodged";
            Log(std::string("Defender: ") + otherSide + " Dodged!!!");
            View().StartMissEffect(attackerIsSelf);
            co_await BattleWait(Pause(kMissSeconds));
        } else {
            what = "Attack";
            const float raw = static_cast<float>(attacker.attackCurrent()) *
                              static_cast<float>(attacker.explodeCurrent) / 100.0f;
            const int v = engine::RoundToInt(raw);
            // Here 100 in defense or shield means no protection. Attack 50 at 150 percent gives v
            // 75; with defense 80 and shield 90 that is 75 + 170 - 200 = 45. With defense 40 it
            // would be 5, so the floor of a third, 25, applies.
            const int damage =
                std::max(v / 3, v + defender.defenseCurrent() + defender.shieldCurrent() - 200);
            defender.SetHealth(defender.health() - damage);
            const int shown = healthBefore - defender.health();
            // A v below 3 can come down to 0 damage, and then neither effect nor wait follows.
            if (damage > 0) {
                UpdateBars();
                if (attacker.explodeCurrent > 100) {
                    View().StartExplodeAttackEffect(shown, attackerIsSelf);
                    co_await BattleWait(Pause(kExplodeSeconds));
                } else {
                    View().StartAttackEffect(shown, attackerIsSelf);
                    co_await BattleWait(Pause(kHitSeconds));
                }
            }
        }
    } else {
        what = "None";
    }

    attacker.cellPattern.push_back(cellIndex);
    attacker.lastCellAction = static_cast<int>(cell.state);
    const Player& host = isGuest ? *opponent : *self;
    const Player& guest = isGuest ? *self : *opponent;
    // Written in host and guest terms instead of self and opponent, so the logs of both machines
    // can be compared line by line.
    turnLog.push_back("turn " + std::to_string(turn_) + " " + HostOrGuest(attackerIsSelf) + " cell " +
                      std::to_string(cellIndex) + " rolls " + std::to_string(hitrateRand) + "/" +
                      std::to_string(dodgeRand) + " " + what + "; host " + std::to_string(host.health()) +
                      "/" + std::to_string(host.mana()) + ", guest " + std::to_string(guest.health()) + "/" +
                      std::to_string(guest.mana()));
    selfSide = !selfSide;
}

engine::Task<> BattleController::HitOrMiss(Player& attacker, Player& defender, const Style& style, int slot,
                                           int dodgeNet, int dodgeRand) {
    const bool attackerIsSelf = IsSelf(attacker);
    if (style.ignoreDodge() || dodgeNet < dodgeRand) {
        const int noted = defender.health();
        RunStyle(attacker, defender, style, slot);
        // Measured as lost health, whatever mix of routines and operations caused it. A style that
        // costs the defender no health shows no hit effect.
        const int damage = noted - defender.health();
        if (damage >= 1) {
            if (attacker.explodeCurrent >= 101 && !style.ignoreExplode()) {
                View().StartExplodeAttackEffect(damage, attackerIsSelf);
                co_await BattleWait(Pause(kExplodeSeconds));
            } else {
                View().StartAttackEffect(damage, attackerIsSelf);
                co_await BattleWait(Pause(kHitSeconds));
            }
        }
    } else {
        Log(std::string("Defender: ") + (attackerIsSelf ? "Opponent" : "Self") + " Dodged!!!");
        View().StartMissEffect(attackerIsSelf);
        co_await BattleWait(Pause(kMissSeconds));
    }
}

engine::Task<> BattleController::StartSkillEffect(const Style& style, bool attackerIsSelf) {
    for (int c : style.pattern)
        if (c >= 1 && c <= 9) cells[c - 1].isMarked = true;
    View().RefreshCells(cells);
    View().SpinMarkers();
    BattleSound::PlayTigger1();
    const double banner =
        View().PlaySkillBanner(style.id(), style.name(), attackerIsSelf) - kSkillBannerShortening;
    co_await BattleWait(Pause(banner));
    ResetMarkers();
}

bool BattleController::RunTurnEnd() {
    UpdateBars();
    // Plain attacks don't go through checkVictory_, so their result is noticed here.
    CheckVictory();
    if (isBattleEnd) return false;
    SetTurn(turn_ + 1);
    // Two turns make a round: turns 1 and 2 are round 1, turn 3 opens round 2.
    const int newRound = (turn_ - 1) / 2 + 1;
    if (newRound != round_) {
        SetRound(newRound);
        View().PlayRoundBanner(round_, [this] { View().SetRoundLabel(round_); });
    }
    currentCell = 0;
    if (BattleOperation::diagnostics) Log(BattleReport());
    return true;
}

engine::Task<> BattleController::PrepareNextTurn() {
    // Odd turns open a round. The extras are cleared before spells and routines run again, so that
    // one round's bonuses don't pile up on the last.
    if (turn_ % 2 == 1) {
        ResetBuffer(*self);
        ResetBuffer(*opponent);
        RunSpellOnBothSides();
        RunStyleRoutineOnBothSides();
        if (isBattleEnd) co_return;
    }
    // Nine moves fill a board, so the first change comes before turn 10, in the middle of round 5.
    const bool anyFree =
        std::any_of(cells.begin(), cells.end(), [](const CellHelper& c) { return c.IsFree(); });
    if (anyFree) {
        co_await BattleWait(Pause(kBetweenTurnsSeconds));
        co_return;
    }
    BattleSound::PlayTurnPlayer3();
    View().PlayGridHide();
    co_await BattleWait(Pause(kGridChangeSeconds));
    if (isPVP && isGuest) {
        // The host's new board comes over the network.
        while (!isBattleEnd && CurrentTurn().cellActions().empty()) co_await engine::WaitSeconds(0.5);
    }
    if (isBattleEnd) co_return;
    if (!SetBattleGridAndSlots(false)) co_return;
    // A fresh board settles anew who moves, overriding the alternation done by RunTurn.
    SetSelfSide();
    View().PlayGridShow();
    co_await BattleWait(Pause(kGridChangeSeconds));
}

engine::Task<int> BattleController::RunPvpOpponentTurn(BattleTurn& received) {
    StartGridMask();
    // One unit per look, about a second apart. With a budget of 2, the looks that take 2, 1 and 0
    // each wait, and the fourth stops. A move found when 1 was taken leaves 0 and counts; found
    // when 0 was taken it leaves -1 and is late.
    int budget = AutoCellDelay() + MainController::connectionTimeout;
    while (true) {
        const int taken = budget--;
        const auto it = battleTurns.find(turn_);
        if (taken >= 0 && !isBattleEnd && it != battleTurns.end() && it->second.cellIndex() == 0) {
            co_await engine::WaitSeconds(1.0);
            continue;
        }
        break;
    }
    const auto it = battleTurns.find(turn_);
    if (budget >= 0 && !isBattleEnd && it != battleTurns.end() && it->second.cellIndex() != 0) {
        const int cellIndex = it->second.cellIndex();
        if (cellIndex < 1 || cellIndex > 9 || !cells[cellIndex - 1].IsFree()) {
            GiveUpPvp("the peer's move names cell " + std::to_string(cellIndex) +
                      ", which is not a free cell 1-9: " + it->second.ToString());
            co_return 0;
        }
        received = it->second;
        co_return cellIndex;
    }
    if (!isBattleEnd) GiveUpPvp("the peer's move did not come in time, turn " + std::to_string(turn_));
    co_return 0;
}

// Ends the battle without BattleEnd, so nothing is settled and no closing notices are started.
// Clearing battleTurns invalidates references from CurrentTurn, so callers must return right
// after.
void BattleController::GiveUpPvp(const std::string& reason) {
    engine::Log::Error("PvP battle given up: " + reason);
    CancelAutoCell();
    isBattleEnd = true;
    battleTurns.clear();
    if (pvpLink) pvpLink->DisconnectPvp();
}

// ---- techniques ----

void BattleController::RunStyle(Player& attacker, Player& defender, const Style& style, int slot) {
    TechniquesOf(attacker).RunStyle(attacker, defender, style, slot, checkVictory_);
    UpdateBars();
}

void BattleController::RunSpell(Player& attacker, Player& defender) {
    if (TechniquesOf(attacker).RunSpell(attacker, defender, checkVictory_)) UpdateBars();
}

void BattleController::RunSpellOnBothSides() {
    // Both are chosen before the first spell runs: a spell that changed tackleCurrent could
    // otherwise make one fighter act twice.
    Player& first = FirstInInitiative();
    Player& second = &first == self.get() ? *opponent : *self;
    RunSpell(first, second);
    RunSpell(second, first);
}

void BattleController::RunStyleRoutine(Player& attacker, Player& defender) {
    TechniquesOf(attacker).RunStyleRoutine(attacker, defender, checkVictory_);
}

void BattleController::RunStyleRoutineOnBothSides() {
    Player& first = FirstInInitiative();
    Player& second = &first == self.get() ? *opponent : *self;
    RunStyleRoutine(first, second);
    RunStyleRoutine(second, first);
}

// ---- markers ----

int BattleController::SetMarker() {
    int held = 0;
    for (const CellHelper& c : cells) held += c.state == CellHelper::States::Self ? 1 : 0;
    // A pattern has three cells, so a hint needs at least two already held and one free cell to
    // finish it.
    if (held <= 1) return -1;
    for (size_t k = 0; k < self->selectedStyles.size(); ++k) {
        const Style& style = self->selectedStyles[k];
        if (style.GetManaRequired() > self->mana()) continue;
        for (const CellHelper& c : cells) {
            if (!c.IsFree()) continue;
            if (!BattlePatterns::Completes(style.pattern, self->cellPattern, c.cellIndex)) continue;
            for (int p : style.pattern)
                if (p >= 1 && p <= 9) cells[p - 1].isMarked = true;
            View().RefreshCells(cells);
            BattleSound::PlayTigger3();
            // The first affordable style in slot order wins; its slot is what BattleFlow pulses.
            return static_cast<int>(k);
        }
    }
    return -1;
}

void BattleController::ResetMarkers() {
    for (CellHelper& c : cells) c.isMarked = false;
    View().ResetMarkers();
    View().RefreshCells(cells);
}

// ---- the end ----

void BattleController::CheckVictory() {
    if (isBattleEnd) return;
    if (self->health() > 0 && opponent->health() > 0 && !isQuitBattle) return;
    // If both have fallen, the local fighter wins.
    const bool victory = opponent->health() <= 0;
    const double length = View().ShowEnd(victory);
    if (host_) host_->ClosePopup();
    engine::Audio::Current().StopMusic();
    // A defeat or a quit leaves isBattleEnd false, so Revival can still restore the fighter or
    // EndGameButton accept the loss.
    if (!victory) return;
    isBattleEnd = true;
    // Stopping must come before starting, or BattleEnd would be cancelled along with the flow.
    Runtime().StopAll(this);
    Runtime().Start(this, BattleEnd(true, length));
    if (isPVP && pvpLink) pvpLink->StopBattleEvents();
}

void BattleController::Revival() {
    self->SetHealth(self->healthMax());
    // Left set, it would turn the next CheckVictory into a defeat again.
    isQuitBattle = false;
    View().HideEnd();
    if (host_) host_->PlayBattleMusic();
}

void BattleController::EndGameButton() {
    if (isBattleEnd) return;
    isBattleEnd = true;
    Runtime().StopAll(this);
    Runtime().Start(this, BattleEnd(false, 0));
    if (isPVP && pvpLink) pvpLink->StopBattleEvents();
}

void BattleController::QuitBattle() {
    if (isBattleEnd) return;
    // The first call asks and a second one quits. The request lapses a second after the notice has
    // finished.
    if (!quitBattleClicked) {
        quitBattleClicked = true;
        SetNoticesEnabled(true);
        Notice("quitBattle", "", 0, [this] { Runtime().After(this, 1.0, [this] { ResetQuitBattle(); }); });
        SetNoticesEnabled(false);
        return;
    }
    isQuitBattle = true;
    CheckVictory();
}

void BattleController::ResetQuitBattle() {
    quitBattleClicked = false;
}

void BattleController::OpenOpponentStatusPopup() {
    if (host_ && opponent) host_->OpenBattleStatus(opponent);
}

engine::Task<> BattleController::BattleEnd(bool isVictory, double waitseconds) {
    // Never inside the move that ended the battle: starters may begin anew.
    if (fastForward || waitseconds - 0.2 <= 0)
        co_await engine::WaitFrame();
    else
        co_await engine::WaitSeconds(waitseconds - 0.2);
    View().StopGridMask();
    BattleRules::Settle(*self, *opponent, isVictory);
    const int64_t shown = BattleRules::ShownExperience(self->mind(), opponent->experience());
    SetNoticesEnabled(true);
    // Attached to the last notice started below, so the close-down follows that one and not the
    // earlier ones.
    auto next = [this, isVictory] { BattleEndCallback(isVictory); };
    if (isPVP) {
        Notice("pvpTrialFinish", "", 1, next);
    } else {
        Notice("battleEnd1", "", 1, nullptr);
        Notice("exposure", "+1", 1, nullptr);
        if (isVictory)
            Notice("experience", "+" + std::to_string(shown), 1, next);
        else
            Notice("battleEnd2", "", -1, next);
    }
}

void BattleController::BattleEndCallback(bool isVictory) {
    ResetBuffer(*self);
    ResetBuffer(*opponent);
    View().ClearOpponent();
    if (isPVP) {
        // The fight was on a copy, so the health label goes back to the real player's value.
        auto own = host_ ? host_->GamePlayer() : nullptr;
        if (own) View().ShowOwnHealth(own->health());
        if (host_) host_->RefreshHealthBar();
        closedDown = true;
        if (pvpLink) pvpLink->DisconnectPvp();
        return;
    }
    // A floor on health: with a maximum of 200 and 10 percent he leaves with at least 20, and a
    // higher value is kept.
    self->SetHealth(
        std::max(self->health(), self->healthMax() * self->healthMinPercentOnBattleFinish() / 100));
    // Set before the callbacks, because one may call Init for a new battle, which clears it.
    closedDown = true;
    if (isVictory) {
        if (victoryCallback) victoryCallback();
    } else {
        Notice("battleEnd3", "", -1, nullptr);
        Notice("battleEnd4", "", -1, [this] {
            if (defeatCallback) defeatCallback();
        });
    }
    if (host_) host_->ReturnFromBattle();
}

void BattleController::Notice(const std::string& id, const std::string& text, int type,
                              std::function<void()> finished) {
    // Without a host there is nothing to show, so the follow-up runs at once; otherwise
    // BattleEnd's chain would stop here.
    if (host_)
        host_->StartNotice(id, text, type, std::move(finished));
    else if (finished)
        finished();
}

void BattleController::SetNoticesEnabled(bool enabled) {
    if (host_) host_->SetNoticesEnabled(enabled);
}

std::string BattleController::BattleReport() const {
    return BattleRules::Report(round_, turn_, selfSide, self.get(), opponent.get());
}

}  // namespace Tamarind::Controller
