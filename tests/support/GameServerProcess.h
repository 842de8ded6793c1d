#pragma once

// The game server (server/) as a child process of a test, on a free loopback
// port, with its own data and content folders. Header-only: shared by the test
// areas that talk to the real server.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace tamarind_test {

inline const std::filesystem::path kServerDir = std::filesystem::path(TAMARIND_SOURCE_ROOT) / "server";

// Runs a command to its end; answers its exit status.
inline int RunCommand(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Whether the server can run here (node and its installed dependencies).
inline bool GameServerInstalled() {
    return std::filesystem::is_directory(kServerDir / "node_modules") &&
           RunCommand("node --version > /dev/null 2>&1") == 0;
}

class GameServerProcess {
public:
    GameServerProcess(const std::filesystem::path& dataDir, const std::filesystem::path& contentDir,
                      std::vector<std::string> extraArgs = {}) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            std::vector<std::string> args{"node",          (kServerDir / "src" / "index.js").string(),
                                          "--port",        "0",
                                          "--data-dir",    dataDir.string(),
                                          "--content-dir", contentDir.string()};
            args.insert(args.end(), extraArgs.begin(), extraArgs.end());
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execvp("node", argv.data());
            _exit(127);
        }
        close(out[1]);
        // The server says "listening on URL" once it accepts requests.
        output_ = fdopen(out[0], "r");
        char line[512];
        while (output_ && std::fgets(line, sizeof line, output_)) {
            const std::string text(line);
            if (text.starts_with("listening on ")) {
                url_ = text.substr(13, text.find_last_not_of("\r\n") - 12);
                break;
            }
        }
    }
    ~GameServerProcess() { Stop(); }
    GameServerProcess(const GameServerProcess&) = delete;
    GameServerProcess& operator=(const GameServerProcess&) = delete;

    // Base address, e.g. "http://127.0.0.1:40123/"; empty when it did not start.
    const std::string& url() const { return url_; }
    // Stops the server (as SIGKILL would, when `kill` is set); idempotent.
    void Stop(bool kill = false) {
        if (pid_ > 0) {
            ::kill(pid_, kill ? SIGKILL : SIGTERM);
            waitpid(pid_, nullptr, 0);
            pid_ = -1;
        }
        if (output_) {
            std::fclose(output_);
            output_ = nullptr;
        }
    }

private:
    pid_t pid_ = -1;
    FILE* output_ = nullptr;
    std::string url_;
};

}  // namespace tamarind_test
