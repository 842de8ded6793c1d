// Reading derived values and the style list of a player record: the battle AI
// and the status popup read these many times per move.
#include <benchmark/benchmark.h>

#include <string>

#include "engine/json/JsonParser.h"
#include "game/Controller/GameController.h"
#include "game/Data/Player.h"

using Tamarind::Controller::GameController;
using Tamarind::Data::Player;

namespace {

// 40 content styles, the 8 fighting foundations, and a fighter owning 10 styles.
Player MakeFighter() {
    // The JSON array is built by hand: the separator goes in front of every element but the first,
    // so no trailing comma reaches the parser. The ids run from style1000 to style1039.
    std::string styles = "[";
    for (int i = 0; i < 40; ++i)
        styles += (i ? ", " : "") + ("{\"id\": \"style" + std::to_string(1000 + i) + "\", \"name\": \"拳" +
                                     std::to_string(i) + "\", \"manaBase\": \"20\", \"maxLevel\": \"10\"}");
    styles += "]";
    // The content lives in static members of GameController, so every call of this function
    // replaces the collections for the whole process. The benchmarks call it before their loops,
    // which keeps the parsing out of the timing.
    GameController::styles = std::make_shared<Tamarind::Data::StyleCollection>(engine::json::Parse(styles));

    std::string foundations = "[";
    const char* keys[] = {"coreFighting",   "coreFoundation", "coreSpell",       "coreTolerance",
                          "coreProtection", "coreQuickness",  "coreSensitivity", "coreTackle"};
    // The rate is the index plus 2, from 2 for coreFighting to 9 for coreTackle, so no two
    // foundations share a rate.
    for (int i = 0; i < 8; ++i)
        foundations += (i ? ", " : "") + ("{\"id\": \"f" + std::to_string(i) + "\", \"propertyKey\": \"" +
                                          keys[i] + "\", \"rate\": \"" + std::to_string(i + 2) + "\"}");
    foundations += "]";
    GameController::foundations =
        std::make_shared<Tamarind::Data::FoundationCollection>(engine::json::Parse(foundations));

    // The text stops inside the open "styles" object; the loop below fills it and the final "}}"
    // closes both levels.
    std::string record =
        R"({"attackBase": "120", "strength": "20", "coreFighting": "8", "mood": "65", "healthBase": "800",
            "exposure": "300", "coreFoundation": "2", "body": "25", "styles": {)";
    // Taking every third style gives style1000, style1003 and so on up to style1027, so each owned
    // id also exists among the 40 content styles.
    for (int i = 0; i < 10; ++i) {
        const std::string id = "style" + std::to_string(1000 + i * 3);
        record += (i ? ", " : "") + ("\"" + id + "\": {\"id\": \"" + id +
                                     "\", \"level\": \"3\", \"selected\": \"true\", \"strike\": \"false\"}");
    }
    record += "}}";
    return Player(engine::json::Parse(record));
}

void BM_Attack(benchmark::State& state) {
    Player player = MakeFighter();
    for (auto _ : state) benchmark::DoNotOptimize(player.attack());
}
BENCHMARK(BM_Attack);

void BM_HealthMax(benchmark::State& state) {
    Player player = MakeFighter();
    for (auto _ : state) benchmark::DoNotOptimize(player.healthMax());
}
BENCHMARK(BM_HealthMax);

void BM_Styles(benchmark::State& state) {
    Player player = MakeFighter();
    for (auto _ : state) benchmark::DoNotOptimize(player.styles());
}
BENCHMARK(BM_Styles);

}  // namespace

// Serialising a day's save: the small content's character with a year of
// counters, incidents and a few of its texts escaped.
void BM_SaveText(benchmark::State& state) {
    // In the raw string the backslashes reach the parser as JSON escapes, so the description holds
    // a real line break and quotes that have to be escaped again on output.
    std::string record = R"({"id": "c01", "name": "陳大文", "description": "新入職的文員。\n\"見習\"")";
    for (int i = 0; i < 120; ++i)
        record += ", \"attribute" + std::to_string(i) + "\": \"" + std::to_string(i * 37) + "\"";
    record += R"(, "incidents": {)";
    for (int i = 0; i < 20; ++i)
        record += (i ? ", " : "") + ("\"i" + std::to_string(i) + "\": {\"count\": \"2\", \"closed\": \"1\"}");
    record += "}}";
    const auto node = engine::json::Parse(record);
    std::string text;
    for (auto _ : state) {
        // AppendTo adds to the end of the string, so without this the text would grow with every
        // iteration. Reusing one string also keeps most buffer growth out of the later iterations.
        text.clear();
        node->AppendTo(text);
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_SaveText);
