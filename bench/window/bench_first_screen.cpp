// The window's first screen as a player meets it: from the spawn of the game to
// its "First screen shown" line, written once the frame with the main menu
// enabled and the content loaded was presented in the window. Whole processes,
// offline (a closed port as content host) with a warm data directory.
//
//   xvfb-run -a -s "-screen 0 1280x1024x24" env SDL_AUDIODRIVER=dummy
//     taskset -c 2,3 build/default/bench/bench_first_screen    (one command line)
//
// The time is read from the game's log as it arrives on a pipe, so it ends at
// the line, not at the exit; `exit_ms` is the same run to the process's end
// (the sound opens after the first screen, then the app is torn down).
// TAMARIND_BENCH_BEFORE=BINARY also times another build that writes the line. The baseline is a
// bare process that opens the same window and renderer and presents one line of Chinese text
// (bench/window/window_baseline.cpp).

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/startup/StartRuns.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

constexpr std::string_view kShownLine = "First screen shown after";

struct Timing {
    bool shown = false;
    double shownSeconds = 0;
    double exitSeconds = 0;
    int status = -1;
};

// Runs the game to its end, reading its log for the first-screen line.
Timing Run(const std::vector<std::string>& args) {
    Timing timing;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return timing;
    const auto start = Clock::now();
    const pid_t pid = bench::Spawn(args, fds[1]);
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return timing;
    }
    std::string log;
    char buffer[4096];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;) {
        log.append(buffer, static_cast<size_t>(n));
        if (!timing.shown && log.find(kShownLine) != std::string::npos) {
            timing.shown = true;
            timing.shownSeconds = std::chrono::duration<double>(Clock::now() - start).count();
        }
    }
    close(fds[0]);
    timing.status = bench::ExitStatus(pid);
    timing.exitSeconds = std::chrono::duration<double>(Clock::now() - start).count();
    return timing;
}

void TimeRuns(benchmark::State& state, const std::vector<std::string>& args) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no display (run under xvfb-run -a)");
        return;
    }
    const Timing warm = Run(args);  // also warms the page cache
    if (warm.status != 0 || !warm.shown) {
        state.SkipWithError(("no first screen from " + args[0]).c_str());
        return;
    }
    double exitTotal = 0;
    for (auto _ : state) {
        const Timing t = Run(args);
        state.SetIterationTime(t.shownSeconds);
        exitTotal += t.exitSeconds;
    }
    state.counters["exit_ms"] =
        benchmark::Counter(exitTotal * 1000 / static_cast<double>(state.iterations()));
}

const std::string& DataDir(bool large) {
    static const std::string empty =
        bench::WarmDataDir(TAMARIND_GAME_BINARY, "tamarind-bench-first-screen-empty", "");
    static const std::string big = bench::WarmDataDir(TAMARIND_GAME_BINARY, "tamarind-bench-first-screen-3mb",
                                                      bench::SyntheticIncidents(3000));
    return large ? big : empty;
}

std::vector<std::string> BaselineArgs() {
    return bench::BaselineArgs(TAMARIND_WINDOW_BASELINE_BINARY, TAMARIND_SOURCE_ROOT);
}

void BM_BaselineWindowAndFont(benchmark::State& state) {
    TimeRuns(state, BaselineArgs());
}
BENCHMARK(BM_BaselineWindowAndFont)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_FirstScreen(benchmark::State& state) {
    TimeRuns(state, {TAMARIND_GAME_BINARY, "--exit-after-load", "--data-dir", DataDir(state.range(0) != 0)});
    state.SetLabel(state.range(0) ? "3.3 MB of incidents" : "built-in content");
}
BENCHMARK(BM_FirstScreen)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

void BM_FirstScreenBefore(benchmark::State& state) {
    const char* before = std::getenv("TAMARIND_BENCH_BEFORE");
    if (!before || !*before) {
        state.SkipWithError("TAMARIND_BENCH_BEFORE names no other build");
        return;
    }
    TimeRuns(state, {before, "--exit-after-load", "--data-dir", DataDir(state.range(0) != 0)});
    state.SetLabel(state.range(0) ? "3.3 MB of incidents" : "built-in content");
}
BENCHMARK(BM_FirstScreenBefore)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace
