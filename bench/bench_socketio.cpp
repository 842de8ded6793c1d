// Emitted events per second through our Socket.IO client against a bare
// socket.io server on loopback, beside the reference JavaScript client
// measured in the same run (its rate is reported as a counter).
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/json/JsonParser.h"
#include "engine/log/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/socketio/SocketIoClient.h"
#include "tests/support/GameServerProcess.h"

namespace fs = std::filesystem;

namespace {

const fs::path kRoot = TAMARIND_SOURCE_ROOT;
// The same number goes to the reference client on its command line, so both rates come from
// equally long runs.
constexpr int kEvents = 10000;

struct EchoServer : tamarind_test::NodeProcess {
    EchoServer() : NodeProcess({(kRoot / "tests" / "engine_socketio" / "socketio_server.js").string()}) {}
};

// Runs the JavaScript client as a child process and picks the rate out of its output. The result
// is 0 when the process cannot be started or prints no such line.
double ReferenceRate(const std::string& url) {
    const std::string command = "node " + (kRoot / "bench" / "socketio_reference_client.js").string() + " " +
                                url + " " + std::to_string(kEvents);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return 0;
    char line[256];
    double rate = 0;
    // sscanf returns 1 only if the text matches and a number follows, so any other output line is
    // skipped.
    while (std::fgets(line, sizeof line, pipe))
        if (std::sscanf(line, "events_per_second %lf", &rate) == 1) break;
    pclose(pipe);
    return rate;
}

void BM_EmitEvents(benchmark::State& state) {
    engine::Log::SetEcho(false);
    EchoServer server;
    if (server.url().empty())
        return state.SkipWithError("cannot start the socket.io server (node, server/node_modules)");
    auto runtime = std::make_shared<engine::Runtime>();
    engine::SocketIoClient client(runtime);
    // -1 means that no answer has arrived since the last query; a real count is 0 or more.
    int received = -1;
    client.On("count",
              [&](const engine::json::NodePtr& p) { received = std::stoi(p->Get("received")->Value()); });
    client.SetUrl(server.url());
    client.Connect();
    // The runtime has to be given frames for the client to make progress. The sleep and the frame
    // time agree: 200 microseconds are 0.0002 seconds.
    const auto pump = [&] {
        std::this_thread::sleep_for(std::chrono::microseconds(200));
        runtime->RunFrame(0.0002);
    };
    // 50000 pumps of at least 200 microseconds give the connection 10 seconds or more before the
    // benchmark gives up.
    for (int i = 0; i < 50000 && !client.IsConnected(); ++i) pump();
    if (!client.IsConnected()) return state.SkipWithError("not connected");

    const auto payload = engine::json::Parse(
        R"({"side":"1","cellIndex":"5","hitrateRand":"37","dodgeRand":"81","note":"今日打到第五回合"})");
    // The running total of events sent over the whole connection. It is not reset between
    // iterations, because it is compared with a count that the server keeps adding to.
    int sent = 0;
    for (auto _ : state) {
        for (int i = 0; i < kEvents; ++i) client.Emit("tick", payload);
        // The extra 1 stands for the "count" query itself. The first iteration therefore waits for
        // 10001, and the second for 20002 if no query had to be repeated. Each Emit needs its
        // matching increment, or the wait below would end too early or not at all.
        sent += kEvents + 1;
        client.Emit("count", nullptr);
        // Without this, the previous iteration's answer, which is below the new total, would look
        // like an early reply and cause a needless second query.
        received = -1;
        while (received < sent) {
            pump();
            // The server answered before it had counted everything, so it is asked again. The new
            // query is an event too and raises the target by one. Only one query is pending at a
            // time.
            if (received >= 0 && received < sent) {
                received = -1;
                client.Emit("count", nullptr);
                ++sent;
            }
        }
    }
    // kIsRate divides the number by the elapsed time, which is wall time here because of
    // UseRealTime. Only the "tick" events are counted, not the queries.
    state.counters["events_per_second"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * kEvents, benchmark::Counter::kIsRate);
    // The reference client runs after the loop, so its time stays out of our figure, and against
    // the same server, which is still alive at this point.
    state.counters["reference_js_events_per_second"] = ReferenceRate(server.url());
}
BENCHMARK(BM_EmitEvents)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

// PvP over the real game server on loopback: from the second "requestBattle"
// to both devices holding "startBattle", and a turn record's round trip
// (sent to the peer, which sends it straight back).

namespace {

// One device of the match. The event handlers keep its address, so it must stay in place while its
// socket can still deliver events.
struct PvpPeer {
    explicit PvpPeer(const std::shared_ptr<engine::Runtime>& runtime) : socket(runtime) {}
    engine::SocketIoClient socket;
    std::string opponentSid;
    int started = 0;
    int turns = 0;
};

// One frame of the shared runtime drives both peers, so waiting for one of them also keeps the
// other one answering.
void Pump(const std::shared_ptr<engine::Runtime>& runtime) {
    std::this_thread::sleep_for(std::chrono::microseconds(100));
    runtime->RunFrame(0.0001);
}

void BM_PvpMatchAndTurnRoundTrip(benchmark::State& state) {
    engine::Log::SetEcho(false);
    if (!tamarind_test::GameServerInstalled()) return state.SkipWithError("the game server is not installed");
    // The process id in the name keeps benchmark runs at the same time out of each other's
    // directories.
    const auto dir =
        std::filesystem::temp_directory_path() / ("tamarind-bench-pvp-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir / "content");
    {
        std::FILE* f = std::fopen((dir / "content" / "books.json").c_str(), "w");
        if (f) {
            std::fputs("[]", f);
            std::fclose(f);
        }
    }
    tamarind_test::GameServerProcess server(dir / "data", dir / "content");
    if (server.url().empty()) return state.SkipWithError("the game server did not start");
    auto runtime = std::make_shared<engine::Runtime>();
    const auto record = engine::json::Parse(R"({"name":"阿明","day":"1800","healthBase":"600"})");
    const auto turn = engine::json::Parse(
        R"({"turn":"3","cellActions":"","side":"0","hitrateRand":"42","dodgeRand":"17","cellIndex":"5"})");

    std::vector<double> matches, roundTrips;
    for (auto _ : state) {
        PvpPeer a(runtime), b(runtime);
        for (PvpPeer* p : {&a, &b}) {
            // The pointer is captured by value: p is a loop variable and is gone by the time the
            // event arrives, while the peer it points to lives on.
            p->socket.On("startBattle", [p](const engine::json::NodePtr& m) {
                p->opponentSid = m->Get("opponentSid")->Value();
                ++p->started;
            });
            p->socket.SetUrl(server.url());
            p->socket.Connect();
        }
        // This peer acts as the echo. The turn arrives under "battleTurn" but has to be sent under
        // "battleTurnData", addressed to the sid that "startBattle" delivered.
        b.socket.On("receiveBattleTurn", [&b](const engine::json::NodePtr& m) {
            auto back = engine::json::JsonNode::MakeObject();
            back->Set("sid", engine::json::JsonNode::MakeLeaf(b.opponentSid));
            back->Set("battleTurnData", m->Get("battleTurn"));
            b.socket.Emit("sendBattleTurn", back);
        });
        a.socket.On("receiveBattleTurn", [&a](const engine::json::NodePtr&) { ++a.turns; });
        while (!a.socket.IsConnected() || !b.socket.IsConnected()) Pump(runtime);
        // The message carries the socket's session id, so this is called only after both peers are
        // connected.
        const auto request = [&](PvpPeer& p, const char* name) {
            auto m = engine::json::JsonNode::MakeObject();
            m->Set("sid", engine::json::JsonNode::MakeLeaf(p.socket.SessionId()));
            m->Set("profileId", engine::json::JsonNode::MakeLeaf(""));
            m->Set("profileName", engine::json::JsonNode::MakeLeaf(name));
            m->Set("playerData", record->Clone());
            p.socket.Emit("requestBattle", m);
        };
        request(a, "Amy");
        // 200 pumps are at least 20 ms, all spent before the clock starts.
        for (int i = 0; i < 200; ++i) Pump(runtime);  // the first request waits in the queue
        const auto t0 = std::chrono::steady_clock::now();
        request(b, "Bob");
        while (a.started == 0 || b.started == 0) Pump(runtime);
        matches.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        for (int i = 0; i < 20; ++i) {
            auto m = engine::json::JsonNode::MakeObject();
            m->Set("sid", engine::json::JsonNode::MakeLeaf(a.opponentSid));
            m->Set("battleTurnData", turn);
            // Only one turn is under way at a time, so any change of the counter must be the reply
            // to the turn just sent.
            const int before = a.turns;
            const auto sent = std::chrono::steady_clock::now();
            a.socket.Emit("sendBattleTurn", m);
            while (a.turns == before) Pump(runtime);
            roundTrips.push_back(
                std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - sent).count());
            // Twenty turns stay within the flood limit's burst of 40 per connection.
            for (int w = 0; w < 100; ++w) Pump(runtime);
        }
        a.socket.Close();
        b.socket.Close();
        // Frames go on for a moment after closing, while both peers still exist, so that pending
        // work of the sockets can finish before their handlers' targets are destroyed.
        for (int i = 0; i < 50; ++i) Pump(runtime);
    }
    // The vector is taken by value, so sorting leaves the caller's samples alone. With an even
    // number the upper middle value is used: 100 round trips give the one at index 50.
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    state.counters["match_ms_median"] = median(matches);
    state.counters["turn_round_trip_ms_median"] = median(roundTrips);
    std::error_code ignored;
    std::filesystem::remove_all(dir, ignored);
}
// The time per iteration also includes connecting, the queue wait and the pauses between turns, so
// the two median counters are the figures to read.
BENCHMARK(BM_PvpMatchAndTurnRoundTrip)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
