#pragma once

// What the start-up benchmarks share: a quiet spawn, a warm data directory and
// the baselines' command line.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <filesystem>
#include <string>
#include <vector>

#include "bench/SyntheticContent.h"
#include "engine/json/JsonParser.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/resources/Resources.h"

extern char** environ;

namespace bench {

// Starts args[0] with standard output dropped and standard error sent to
// `stderrFd` (-1: dropped too); answers its pid, or -1 when it cannot start.
inline pid_t Spawn(const std::vector<std::string>& args, int stderrFd = -1) {
    std::vector<char*> argv;
    for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    if (stderrFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, stderrFd, 2);
    else
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    return rc == 0 ? pid : -1;
}

// Waits for a spawned process; answers its exit status (-1 when it did not exit normally).
inline int ExitStatus(pid_t pid) {
    int status = 0;
    if (pid < 0 || waitpid(pid, &status, 0) < 0) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Runs a process to its end with its output dropped; answers its exit status.
inline int SpawnQuietly(const std::vector<std::string>& args) {
    return ExitStatus(Spawn(args));
}

// A data directory after one headless start of `game`, offline (a closed port
// as content host), with `incidents` cached as a download would leave them
// when given.
inline std::string WarmDataDir(const std::string& game, const std::string& name,
                               const std::string& incidents) {
    namespace fs = std::filesystem;
    const fs::path dir = fs::temp_directory_path() / name;
    fs::remove_all(dir);
    fs::create_directories(dir);
    SpawnQuietly({game, "--headless", "--exit-after-load", "--data-dir", dir.string()});
    engine::PreferenceStore prefs(dir / engine::PreferenceStore::kFileName);
    prefs.SetString("gamedata_config", R"({"host":"http://127.0.0.1:1/","connectionTimeout":"5"})");
    if (!incidents.empty()) prefs.SetString("gamedata_incidents", incidents);
    prefs.Flush();
    return dir.string();
}

// A baseline process's command line: the binary, then the configured CJK font
// file and face index, as the game finds them.
inline std::vector<std::string> BaselineArgs(const std::string& baseline, const std::string& sourceRoot) {
    namespace fs = std::filesystem;
    auto fonts = engine::json::Parse(
        engine::ReadFile(fs::path(sourceRoot) / "assets" / "fonts" / "fonts.json").value_or("{}"));
    const auto face = fonts ? fonts->Get("default") : nullptr;
    return {baseline, face ? face->Get("file")->Value() : "", face ? face->Get("faceIndex")->Value() : "0"};
}

}  // namespace bench
