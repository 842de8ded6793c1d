#pragma once

// Node processes for the tests and benchmarks that talk to real servers: the
// game server (server/) or another node script, on a free loopback port.
// Header-only: shared by the test areas and benchmarks.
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

// A node script as a child process that prints "listening on URL" once it
// serves; its other output is read and dropped.
class NodeProcess {
public:
    explicit NodeProcess(std::vector<std::string> args) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            args.insert(args.begin(), "node");
            std::vector<char*> argv;
            for (auto& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            execvp("node", argv.data());
            _exit(127);
        }
        close(out[1]);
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
    ~NodeProcess() { Stop(); }
    NodeProcess(const NodeProcess&) = delete;
    NodeProcess& operator=(const NodeProcess&) = delete;

    // Base address, e.g. "http://127.0.0.1:40123/"; empty when it did not start.
    const std::string& url() const { return url_; }
    // Stops the process (as SIGKILL would, when `kill` is set); idempotent.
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

// The game server on a free loopback port, with its own data and content folders.
class GameServerProcess : public NodeProcess {
public:
    GameServerProcess(const std::filesystem::path& dataDir, const std::filesystem::path& contentDir,
                      std::vector<std::string> extraArgs = {})
        : NodeProcess(Args(dataDir, contentDir, std::move(extraArgs))) {}

private:
    static std::vector<std::string> Args(const std::filesystem::path& dataDir,
                                         const std::filesystem::path& contentDir,
                                         std::vector<std::string> extraArgs) {
        std::vector<std::string> args{(kServerDir / "src" / "index.js").string(),
                                      "--port",
                                      "0",
                                      "--data-dir",
                                      dataDir.string(),
                                      "--content-dir",
                                      contentDir.string()};
        args.insert(args.end(), extraArgs.begin(), extraArgs.end());
        return args;
    }
};

}  // namespace tamarind_test
