// Evaluating rules against a player record: a typical incident's availability
// conditions (the incident draw tests every incident of a pool this way) and
// the day's ending check (every ending in order, none holding but the last).
//
//   build/default/bench/bench_rules

#include <benchmark/benchmark.h>
#include <fmt/format.h>

#include <string>

#include "engine/json/JsonParser.h"
#include "engine/log/Log.h"
#include "game/Controller/GameController.h"
#include "game/Data/EndingCollection.h"
#include "game/Data/FoundationCollection.h"
#include "game/Data/IncidentCollection.h"
#include "game/Data/Operation.h"
#include "game/Data/Player.h"

using Tamarind::Controller::GameController;
using namespace Tamarind::Data;

namespace {

// A career midway: the attributes the rules read, and some history.
Player MakePlayer() {
    std::string record = R"({"day": "412", "cash": "86500", "mood": "62", "fitness": "70", "exposure": "180",
        "workPosition": "3", "workPerformance": "55", "workRelation": "48", "strength": "14", "body": "12",
        "speed": "9", "mind": "11", "luck": "6", "coreFighting": "4", "coreTolerance": "2", "experience": "900",
        "incidents": {)";
    // Ids are padded to three digits, i000 to i029, and the counts cycle through 0 to 3. The
    // incident's history condition reads i012, whose count is 12 % 4 = 0 and so below its limit of
    // 3.
    for (int i = 0; i < 30; ++i)
        record +=
            fmt::format(R"({}"i{:03}": {{"id": "i{:03}", "pool": "office", "count": "{}", "closed": "0"}})",
                        i ? ", " : "", i, i, i % 4);
    return Player(engine::json::Parse(record + "}}"));
}

// An office incident shaped like the content: four conditions over its own
// variables, the player's attributes, a foundation bonus and a history count.
const char* kIncident = R"([{ "id": "i042", "pool": "office", "rate": "10",
  "variables": [
    { "source": "self", "value": "mood" },
    { "source": "percent", "value": "0.4" },
    { "source": "coreExtra", "value": "coreFighting", "modifier": "multiply",
      "variable": { "source": "constant", "value": "0.5" } } ],
  "conditions": [
    { "leftVariable": { "source": "variable", "value": "0" }, "comparison": ">=",
      "rightVariable": { "source": "variable", "value": "1" } },
    { "leftVariable": { "source": "self", "value": "cash" }, "comparison": ">",
      "rightVariable": { "source": "constant", "value": "1000", "modifier": "multiply",
                         "variable": { "source": "self", "value": "workPosition" } } },
    { "leftVariable": { "source": "variable", "value": "2" }, "comparison": ">=",
      "rightVariable": { "source": "constant", "value": "55" } },
    { "leftVariable": { "source": "self", "value": "incidents.i012.count" }, "comparison": "<",
      "rightVariable": { "source": "constant", "value": "3" } } ],
  "options": [ { "index": "1", "operations": [
    { "type": "add", "propertyKey": "mood", "value": "5" },
    { "type": "minus", "propertyKey": "cash", "value": "2", "useVariable": "True" } ] } ] }])";

std::string Endings(int count) {
    std::string out = "[";
    for (int i = 0; i < count; ++i) {
        // Only the last ending gets thresholds the player meets. With day 412, cash 86500 and mood
        // 62, the others pass on day (400) and on mood (at most 30 for twelve endings) but fail on
        // cash (100000). Changing the player's cash to 100000 or more would make the first ending
        // hold and cut the measured search short.
        const bool last = i + 1 == count;
        // Doubled braces are fmt's escape for literal ones; the single pairs take, in order, the
        // separator, the two index values and the three thresholds.
        out += fmt::format(R"({}{{"id": "e{:02}", "spriteName": "ending{}", "conditions": [
            {{ "leftVariable": {{ "source": "self", "value": "day" }}, "comparison": ">=",
               "rightVariable": {{ "source": "constant", "value": "{}" }} }},
            {{ "leftVariable": {{ "source": "self", "value": "cash" }}, "comparison": ">=",
               "rightVariable": {{ "source": "constant", "value": "{}" }} }},
            {{ "leftVariable": {{ "source": "self", "value": "mood" }}, "comparison": ">",
               "rightVariable": {{ "source": "constant", "value": "{}" }} }} ] }})",
                           i ? ", " : "", i, i, last ? 1 : 400, last ? 0 : 100000, last ? 0 : 20 + i);
    }
    return out + "]";
}

void LoadContent() {
    engine::Log::SetEcho(false);
    // The incident's third variable is a bonus on coreFighting, so the foundations are loaded
    // along with the incident.
    GameController::foundations = std::make_shared<FoundationCollection>(engine::json::Parse(
        R"([{"id": "f1", "propertyKey": "coreFighting", "rate": "5"}, {"id": "f2", "propertyKey": "coreTolerance", "rate": "3"}])"));
    GameController::incidents = std::make_shared<IncidentCollection>(engine::json::Parse(kIncident));
    // Twelve endings mean eleven failed checks before the one that holds.
    GameController::endings = std::make_shared<EndingCollection>(engine::json::Parse(Endings(12)));
}

void BM_IncidentConditions(benchmark::State& state) {
    LoadContent();
    Player player = MakePlayer();
    // This refers to an element inside the shared collection. Calling LoadContent again would
    // replace that collection, so it must not happen while the reference is in use.
    const Incident& incident = GameController::incidents->collection.front();
    // A condition that fails could end the evaluation early and make the figure look better than
    // it is, so the incident has to pass first. For instance, cash 86500 has to exceed 1000 times
    // workPosition 3, that is 3000. After SkipWithError the loop below does not run, so no return
    // is needed.
    if (!incident.Validate(player)) state.SkipWithError("the incident should be available");
    for (auto _ : state) benchmark::DoNotOptimize(incident.Validate(player));
}
BENCHMARK(BM_IncidentConditions);

void BM_EndingCheck(benchmark::State& state) {
    LoadContent();
    Player player = MakePlayer();
    for (auto _ : state) {
        // The pointer is reset in each iteration, and the first ending that holds wins, so the
        // order of the collection decides the result.
        const Ending* reached = nullptr;
        for (const Ending& ending : GameController::endings->collection)
            if (ending.Validate(player)) {
                reached = &ending;
                break;
            }
        // Handing the result to the library keeps the compiler from dropping the search as unused.
        benchmark::DoNotOptimize(reached);
    }
}
BENCHMARK(BM_EndingCheck);

void BM_OptionOperations(benchmark::State& state) {
    LoadContent();
    const Incident& incident = GameController::incidents->collection.front();
    // The option is copied into a local so that the address passed to ExecuteAll stays valid
    // throughout the loop.
    const IncidentOption option = incident.options().front();
    Player player = MakePlayer();
    // All iterations work on the same player, so each one starts from the values the previous one
    // left and not from the initial mood of 62. The calls to operations() and variables() are
    // inside the loop, so their cost is part of the figure.
    for (auto _ : state) Operation::ExecuteAll(option.operations(), player, incident.variables(), &option);
}
BENCHMARK(BM_OptionOperations);

}  // namespace
