// Simulated game days per second: whole careers of the small career content
// (tests/fixtures/day) played headless in fast-forward by the career tool's
// policy, every notice wait and animation time still honoured in order.
#include <benchmark/benchmark.h>

#include "engine/log/Log.h"
#include "tools/career/CareerRunner.h"

namespace {

// Argument 0: the day cycle alone; 1: on the game screen's layout, its tweens
// and bound labels stepped every frame (nothing drawn).
void BM_Career(benchmark::State& state) {
    engine::Log::SetEcho(false);
    Tamarind::Tools::CareerRunner::Options options;
    options.screen = state.range(0) == 1;
    options.content = TAMARIND_SOURCE_ROOT "/tests/fixtures/day";
    int64_t days = 0;
    uint64_t frames = 0;
    uint64_t seed = 1;
    for (auto _ : state) {
        options.seed = seed++;
        Tamarind::Tools::CareerRunner runner(options);
        const auto result = runner.Run();
        if (!result.error.empty() || result.stalled) state.SkipWithError("the career did not finish");
        days += result.daysPlayed;
        frames += result.frames;
    }
    state.counters["days_per_second"] =
        benchmark::Counter(static_cast<double>(days), benchmark::Counter::kIsRate);
    state.counters["days_per_career"] =
        benchmark::Counter(static_cast<double>(days), benchmark::Counter::kAvgIterations);
    state.counters["frames_per_day"] =
        static_cast<double>(frames) / static_cast<double>(std::max<int64_t>(1, days));
}
BENCHMARK(BM_Career)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
