// Start-up as a player meets it: whole processes, timed from spawn to exit,
// beside the baseline in the same run, a bare process that opens SDL2 and the
// CJK font (bench/startup/startup_baseline.cpp).
//
//   taskset -c 2 build/default/bench/bench_startup
//   xvfb-run -a build/default/bench/bench_startup    # the window cases too
//
// Every case ends at the process's exit after `--exit-after-load`: the content
// collections built, the main menu enabled and, in a window, the first screen
// with it presented (and the sound opened after it).
//
// The game runs offline (a closed port as content host) with a warm data
// directory: today's built-in content, or 3.3 MB of incidents cached as a
// download would leave them. TAMARIND_BENCH_BEFORE=BINARY also times another
// build of the game (an older commit) on the same directories.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/startup/StartRuns.h"

namespace {

namespace fs = std::filesystem;

using bench::SpawnQuietly;

void TimeRuns(benchmark::State& state, const std::vector<std::string>& args) {
    if (SpawnQuietly(args) != 0) {  // also warms the page cache
        state.SkipWithError(("failed: " + args[0]).c_str());
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        SpawnQuietly(args);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

std::vector<std::string> BaselineArgs() {
    return bench::BaselineArgs(TAMARIND_BASELINE_BINARY, TAMARIND_SOURCE_ROOT);
}

const std::string& EmptyContentDir() {
    static const std::string dir =
        bench::WarmDataDir(TAMARIND_GAME_BINARY, "tamarind-bench-startup-empty", "");
    return dir;
}
const std::string& LargeContentDir() {
    static const std::string dir = bench::WarmDataDir(TAMARIND_GAME_BINARY, "tamarind-bench-startup-3mb",
                                                      bench::SyntheticIncidents(3000));
    return dir;
}

void BM_BaselineSdlAndFont(benchmark::State& state) {
    TimeRuns(state, BaselineArgs());
}
BENCHMARK(BM_BaselineSdlAndFont)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_HeadlessStart(benchmark::State& state) {
    const std::string& dir = state.range(0) ? LargeContentDir() : EmptyContentDir();
    TimeRuns(state, {TAMARIND_GAME_BINARY, "--headless", "--exit-after-load", "--data-dir", dir});
    state.SetLabel(state.range(0) ? "3.3 MB of incidents" : "built-in content");
}
BENCHMARK(BM_HeadlessStart)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_HeadlessStartBefore(benchmark::State& state) {
    const char* before = std::getenv("TAMARIND_BENCH_BEFORE");
    if (!before || !*before) {
        state.SkipWithError("TAMARIND_BENCH_BEFORE names no other build");
        return;
    }
    const std::string& dir = state.range(0) ? LargeContentDir() : EmptyContentDir();
    TimeRuns(state, {before, "--headless", "--exit-after-load", "--data-dir", dir});
    state.SetLabel(state.range(0) ? "3.3 MB of incidents" : "built-in content");
}
BENCHMARK(BM_HeadlessStartBefore)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

// To the first screen in a window with the content loaded.
void BM_WindowStart(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no display (run under xvfb-run -a)");
        return;
    }
    const std::string& dir = state.range(0) ? LargeContentDir() : EmptyContentDir();
    TimeRuns(state, {TAMARIND_GAME_BINARY, "--exit-after-load", "--data-dir", dir});
    state.SetLabel(state.range(0) ? "3.3 MB of incidents" : "built-in content");
}
BENCHMARK(BM_WindowStart)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_WindowStartBefore(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    const char* before = std::getenv("TAMARIND_BENCH_BEFORE");
    if (!display || !*display || !before || !*before) {
        state.SkipWithError("needs a display and TAMARIND_BENCH_BEFORE");
        return;
    }
    const std::string& dir = state.range(0) ? LargeContentDir() : EmptyContentDir();
    TimeRuns(state, {before, "--exit-after-load", "--data-dir", dir});
    state.SetLabel(state.range(0) ? "3.3 MB of incidents" : "built-in content");
}
BENCHMARK(BM_WindowStartBefore)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
