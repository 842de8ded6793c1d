// Emitted events per second through our Socket.IO client against a bare
// socket.io server on loopback, beside the reference JavaScript client
// measured in the same run (its rate is reported as a counter).
#include <benchmark/benchmark.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include "engine/json/JsonParser.h"
#include "engine/log/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/socketio/SocketIoClient.h"

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = TAMARIND_SOURCE_ROOT;
constexpr int kEvents = 10000;

struct EchoServer {
    EchoServer() {
        int out[2];
        if (pipe(out) != 0) return;
        pid = fork();
        if (pid == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            const std::string script = (kRoot / "tests" / "engine_socketio" / "socketio_server.js").string();
            execlp("node", "node", script.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        close(out[1]);
        output = fdopen(out[0], "r");
        char line[256];
        if (output && std::fgets(line, sizeof line, output)) {
            const std::string text(line);
            if (text.starts_with("listening on ")) url = text.substr(13, text.find_last_not_of("\r\n") - 12);
        }
    }
    ~EchoServer() {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        if (output) std::fclose(output);
    }
    pid_t pid = -1;
    FILE* output = nullptr;
    std::string url;
};

double ReferenceRate(const std::string& url) {
    const std::string command = "node " + (kRoot / "bench" / "socketio_reference_client.js").string() + " " + url +
                                " " + std::to_string(kEvents);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return 0;
    char line[256];
    double rate = 0;
    while (std::fgets(line, sizeof line, pipe))
        if (std::sscanf(line, "events_per_second %lf", &rate) == 1) break;
    pclose(pipe);
    return rate;
}

void BM_EmitEvents(benchmark::State& state) {
    engine::Log::SetEcho(false);
    EchoServer server;
    if (server.url.empty()) return state.SkipWithError("cannot start the socket.io server (node, server/node_modules)");
    auto runtime = std::make_shared<engine::Runtime>();
    engine::SocketIoClient client(runtime);
    int received = -1;
    client.On("count", [&](const engine::json::NodePtr& p) { received = std::stoi(p->Get("received")->Value()); });
    client.SetUrl(server.url);
    client.Connect();
    const auto pump = [&] {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        runtime->RunFrame(0.0002);
    };
    for (int i = 0; i < 50000 && !client.IsConnected(); ++i) pump();
    if (!client.IsConnected()) return state.SkipWithError("not connected");

    const auto payload = engine::json::Parse(
        R"({"side":"1","cellIndex":"5","hitrateRand":"37","dodgeRand":"81","note":"今日打到第五回合"})");
    int sent = 0;
    for (auto _ : state) {
        for (int i = 0; i < kEvents; ++i) client.Emit("tick", payload);
        sent += kEvents + 1;
        client.Emit("count", nullptr);
        received = -1;
        while (received < sent) {
            pump();
            if (received >= 0 && received < sent) {
                received = -1;
                client.Emit("count", nullptr);
                ++sent;
            }
        }
    }
    state.counters["events_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kEvents, benchmark::Counter::kIsRate);
    state.counters["reference_js_events_per_second"] = ReferenceRate(server.url);
}
BENCHMARK(BM_EmitEvents)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
