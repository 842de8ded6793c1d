// Battles: one AI move on a half-taken board, and whole battles of two AI
// fighters with the presentation fast-forwarded (what a balancing run plays).
//
//   build/default/bench/bench_battle

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/json/JsonParser.h"
#include "engine/log/Log.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/Runtime.h"
#include "game/Battle/BattleAI.h"
#include "game/Controller/BattleController.h"
#include "game/Controller/GameController.h"
#include "game/Data/BattleOperation.h"

using Tamarind::Controller::BattleController;
using Tamarind::Controller::GameController;
using namespace Tamarind::Data;

namespace {

// A strike, two styles (one with a routine) and a spell with a condition and a routine.
const char* kStyles = R"([
  { "id": "k01", "manaBase": "10", "playerLevelKey": "styles.k01.level",
    "variables": [ { "source": "self", "value": "attackCurrent", "modifier": "multiply",
                     "variable": { "source": "constant", "value": "1.5" } } ],
    "operations": [ { "target": "opponent", "type": "minus", "propertyKey": "health", "variableIndex": "0",
                      "limitType": ">=0" } ] },
  { "id": "s01", "manaBase": "20", "manaGrowth": "10", "playerLevelKey": "styles.s01.level",
    "variables": [ { "source": "self", "value": "attackCurrent" }, { "source": "growth", "value": "x" } ],
    "xBase": "10", "xGrowth": "2",
    "routines": [ { "target": "self", "type": "add", "propertyKey": "attackExtra", "variableIndex": "1",
                    "duration": "2" } ],
    "operations": [ { "target": "opponent", "type": "minus", "propertyKey": "health", "variableIndex": "0" } ] },
  { "id": "s02", "manaBase": "10", "ignoreDodge": "True",
    "variables": [ { "source": "constant", "value": "30" } ],
    "operations": [ { "target": "opponent", "type": "minus", "propertyKey": "health", "variableIndex": "0" } ] } ])";
// The ids and level paths have to match kFighter below: "spells.sp01.level" leads to the level "1"
// stored under its "spells".
const char* kSpells = R"([
  { "id": "sp01", "playerLevelKey": "spells.sp01.level",
    "variables": [ { "source": "constant", "value": "5" }, { "source": "self", "value": "mana" } ],
    "operations": [ { "target": "self", "type": "add", "propertyKey": "defenseExtra", "variableIndex": "0" } ],
    "conditions": [ { "leftVariable": { "source": "variable", "value": "1" }, "comparison": ">=",
                      "rightVariable": { "source": "constant", "value": "0" } } ],
    "routines": [ { "target": "self", "type": "add", "propertyKey": "shieldExtra", "variableIndex": "0" } ] } ])";
// Both sides are built from this one record. It marks s01 and s02 as selected and k01 as the
// strike; BM_AIMove indexes selectedStyles 0 and 1, so it counts on two entries being there.
const char* kFighter = R"({ "id": "f", "isNPC": "True", "ai": "3", "healthBase": "600", "manaBase": "60",
  "mind": "20", "strength": "10", "attackBase": "40", "mood": "50", "speed": "6", "tackleBase": "10",
  "experience": "300", "exposure": "40", "body": "8", "luck": "10", "coreFoundation": "1", "coreSpell": "1",
  "coreFighting": "2", "coreTackle": "1", "coreTolerance": "1", "coreProtection": "1", "coreQuickness": "1",
  "coreSensitivity": "1", "defenseBase": "0", "shieldBase": "0", "dodgeBase": "0", "hitrateBase": "0",
  "explodeBase": "0", "battleExperiencePercentExtra": "0", "moodBattleVictory": "5", "moodBattleDefeat": "-5",
  "fitness": "50", "fitnessBattleVictory": "-3", "fitnessBattleDefeat": "-6", "healthMinPercentOnBattleFinish": "30",
  "styles": {
    "k01": { "id": "k01", "level": "1", "selected": "false", "strike": "true" },
    "s01": { "id": "s01", "level": "3", "selected": "true", "strike": "false" },
    "s02": { "id": "s02", "level": "1", "selected": "true", "strike": "false" } },
  "spells": { "sp01": { "id": "sp01", "level": "1", "selected": "true" } } })";

// Fills the static collections and the current random source that the battle code shares. Each
// benchmark builds one before its fighters; there is no destructor to undo it, so the settings
// outlive the object.
struct Content {
    Content() {
        engine::Log::SetEcho(false);
        BattleOperation::diagnostics = false;
        GameController::styles = std::make_shared<StyleCollection>(engine::json::Parse(kStyles));
        GameController::spells = std::make_shared<SpellCollection>(engine::json::Parse(kSpells));
        // Seeded again on each entry to a benchmark function, so every call starts from the same
        // sequence. Within a call the draws run on from one iteration to the next.
        engine::Random::SetCurrent(std::make_shared<engine::Random>(42));
    }
};

// Parses the record anew for each fighter, so the two share no JSON tree, then replaces the id "f"
// with the caller's. The selected styles are reset here because BM_AIMove writes patterns into
// them straight afterwards.
std::shared_ptr<Player> MakeFighter(const std::string& id) {
    auto fighter = std::make_shared<Player>(engine::json::Parse(kFighter));
    fighter->Set("id", id);
    fighter->ResetSelectedStyles();
    return fighter;
}

// Times GetAICell alone: the fighters, their patterns and the board are set up once, outside the
// loop. The random source is shared by the iterations, so the same position need not give the same
// answer each time.
void BM_AIMove(benchmark::State& state) {
    Content content;
    auto local = MakeFighter("a");
    auto opponent = MakeFighter("b");
    local->SetMana(60);
    opponent->SetMana(60);
    local->selectedStyles[0].pattern = {1, 3, 5};
    local->selectedStyles[1].pattern = {3, 6, 2};
    opponent->selectedStyles[0].pattern = {7, 8, 4};
    opponent->selectedStyles[1].pattern = {9, 7, 5};
    local->cellPattern = {1, 6};
    opponent->cellPattern = {7, 9};
    BattlePatterns::Grid grid;
    const char* states = "301204142";
    // Index i holds cell i + 1, and the digit at i is cast to its state: at i = 3 the digit '2'
    // gives cell 4 state 2. The string needs a digit for each of the nine cells.
    for (int i = 0; i < 9; ++i) grid[i] = {i + 1, static_cast<CellHelper::States>(states[i] - '0'), false};
    auto& random = engine::Random::Current();
    for (auto _ : state) benchmark::DoNotOptimize(BattleAI::GetAICell(grid, *local, *opponent, 1, random));
}
BENCHMARK(BM_AIMove);

// Plays complete battles with one controller and one pair of fighters. Init starts a battle, and
// the runtime's frames carry it on until the controller reports that it has closed down.
void BM_WholeBattleAIvsAI(benchmark::State& state) {
    Content content;
    auto runtime = std::make_shared<engine::Runtime>();
    // Made current before the controller exists; the loop below steps this same runtime by hand.
    engine::Runtime::SetCurrent(runtime);
    auto self = MakeFighter("a");
    // The shared record says "True"; this side is the player's, and autoPlaySelf lets it act
    // without input.
    self->Set("isNPC", "False");
    auto opponent = MakeFighter("b");
    BattleController battle;
    battle.fastForward = true;
    battle.autoPlaySelf = true;
    int64_t turns = 0;
    for (auto _ : state) {
        // The same object fights in every iteration, so its health is filled up before the next
        // battle.
        self->SetHealth(self->healthMax());
        // The frame loop relies on closedDown being false after this call: left true from the
        // previous battle, it would run no frames at all. Each frame advances the runtime by 0.1.
        battle.Init(opponent, false, false, self);
        while (!battle.closedDown) runtime->RunFrame(0.1);
        // Read once the battle has closed and before the next Init, so each battle adds its own
        // count.
        turns += battle.turn();
    }
    // kIsRate divides the count by the measured time: 200 battles in 0.5 seconds show as 400.
    state.counters["battles/s"] =
        benchmark::Counter(static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
    // A plain average, worked out after the loop when the iteration count is final: battles of 12,
    // 15 and 18 turns give 45 / 3 = 15.
    state.counters["turns/battle"] = static_cast<double>(turns) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_WholeBattleAIvsAI)->Unit(benchmark::kMicrosecond);

}  // namespace
