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
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/SyntheticContent.h"
#include "engine/json/JsonParser.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/resources/Resources.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

// Runs a process to its end with its output dropped; answers its exit status.
int Run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void TimeRuns(benchmark::State& state, const std::vector<std::string>& args) {
    if (Run(args) != 0) {  // also warms the page cache
        state.SkipWithError(("failed: " + args[0]).c_str());
        return;
    }
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        Run(args);
        state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}

// The configured font, as the game finds it.
std::vector<std::string> BaselineArgs() {
    auto fonts = engine::json::Parse(
        engine::ReadFile(fs::path(TAMARIND_SOURCE_ROOT) / "assets" / "fonts" / "fonts.json").value_or("{}"));
    const auto face = fonts ? fonts->Get("default") : nullptr;
    return {TAMARIND_BASELINE_BINARY, face ? face->Get("file")->Value() : "",
            face ? face->Get("faceIndex")->Value() : "0"};
}

// A data directory after one start, with `incidents` cached when given.
std::string WarmDataDir(const std::string& name, const std::string& incidents) {
    const fs::path dir = fs::temp_directory_path() / ("tamarind-bench-startup-" + name);
    fs::remove_all(dir);
    fs::create_directories(dir);
    Run({TAMARIND_GAME_BINARY, "--headless", "--exit-after-load", "--data-dir", dir.string()});
    engine::PreferenceStore prefs(dir / engine::PreferenceStore::kFileName);
    prefs.SetString("gamedata_config", R"({"host":"http://127.0.0.1:1/","connectionTimeout":"5"})");
    if (!incidents.empty()) prefs.SetString("gamedata_incidents", incidents);
    prefs.Flush();
    return dir.string();
}

const std::string& EmptyContentDir() {
    static const std::string dir = WarmDataDir("empty", "");
    return dir;
}
const std::string& LargeContentDir() {
    static const std::string dir = WarmDataDir("3mb", bench::SyntheticIncidents(3000));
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
