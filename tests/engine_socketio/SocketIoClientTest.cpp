// The Socket.IO client against the reference socket.io server (a bare one,
// socketio_server.js beside this file, started on loopback per test).
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/json/JsonParser.h"
#include "engine/log/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/socketio/SocketIoClient.h"
#include "support/GameServerProcess.h"

namespace fs = std::filesystem;
using engine::SocketIoClient;
using engine::json::NodePtr;

namespace {

// Built from the source root, so the tests do not depend on the working directory.
const fs::path kHere = fs::path(TAMARIND_SOURCE_ROOT) / "tests" / "engine_socketio";

// The bare socket.io server beside this file, with its options.
class NodeServer : public tamarind_test::NodeProcess {
public:
    explicit NodeServer(std::vector<std::string> args) : NodeProcess(WithScript(std::move(args))) {}

private:
    // Node expects the script before the script's own options, so the path goes in front. It is
    // static because it runs before the base class is constructed.
    static std::vector<std::string> WithScript(std::vector<std::string> args) {
        args.insert(args.begin(), (kHere / "socketio_server.js").string());
        return args;
    }
};

// Records the events of one client in arrival order and pumps the runtime by hand. A test waits
// for a count with RunUntil, then inspects the recorded payloads.
class SocketIoClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::is_directory(fs::path(TAMARIND_SOURCE_ROOT) / "server" / "node_modules" / "socket.io") ||
            std::system("node --version > /dev/null 2>&1") != 0)
            GTEST_SKIP() << "socket.io is not installed (bash server/scripts/install.sh)";
        engine::Log::SetEcho(false);
        runtime = std::make_shared<engine::Runtime>();
        client = std::make_unique<SocketIoClient>(runtime);
        // The handlers capture this fixture and append to its event list, so the client must not
        // outlive that list.
        for (const char* event : {"connect", "disconnect", "connect_error", "echo", "count"})
            client->On(event, [this, name = std::string(event)](const NodePtr& payload) {
                events.push_back({name, payload});
            });
    }
    void TearDown() override {
        // The event list is declared after the client and would be destroyed before it, so the
        // client goes here first. After a skipped SetUp the pointer is null and the reset does
        // nothing.
        client.reset();
        engine::Log::SetEcho(true);
    }

    // Runs frames (the network answers in real time) until `done` or 10 s.
    bool RunUntil(const std::function<bool()>& done, double seconds = 10) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        // The condition is tested before the deadline, so one that already holds returns true
        // without running a frame.
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            // Each pass sleeps at least 2 ms and moves the runtime clock by 2 ms, so runtime
            // timers keep pace with real time or lag a little behind it.
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            runtime->RunFrame(0.002);
        }
        return true;
    }
    int Count(const std::string& name) const {
        int n = 0;
        for (const auto& e : events) n += e.name == name;
        return n;
    }
    // Searches from the newest event back and returns null if there is none, so tests wait for the
    // event before they dereference the result.
    NodePtr Last(const std::string& name) const {
        for (auto e = events.rbegin(); e != events.rend(); ++e)
            if (e->name == name) return e->payload;
        return nullptr;
    }
    bool Connect(const std::string& url) {
        client->SetUrl(url);
        client->Connect();
        // An earlier connect event still counts unless the list was cleared, so on a second
        // connection it is IsConnected that has to turn true.
        return RunUntil([&] { return client->IsConnected() && Count("connect") > 0; });
    }

    struct Event {
        std::string name;
        NodePtr payload;
    };
    std::shared_ptr<engine::Runtime> runtime;
    std::unique_ptr<SocketIoClient> client;
    std::vector<Event> events;
};

TEST_F(SocketIoClientTest, ConnectsAndExchangesEventsWithChineseText) {
    NodeServer server({});
    ASSERT_FALSE(server.url().empty());
    ASSERT_TRUE(Connect(server.url()));
    EXPECT_FALSE(client->SessionId().empty());

    auto payload =
        engine::json::Parse(R"({"name":"阿明","text":"今日放工去飲茶 ☕","n":"42","list":["一","二"]})");
    ASSERT_TRUE(client->Emit("echo", payload));
    ASSERT_TRUE(RunUntil([&] { return Count("echo") == 1; }));
    // Comparing the serialized text covers the names, the nested list and the Chinese characters
    // in one go.
    EXPECT_EQ(Last("echo")->ToString(), payload->ToString());

    // Events reach the game thread only inside frames, in order.
    for (int i = 0; i < 50; ++i)
        client->Emit("echo", engine::json::Parse("{\"i\":" + std::to_string(i) + "}"));
    // One echo from above plus the fifty sent here. The last one must carry 49, the last number
    // sent.
    ASSERT_TRUE(RunUntil([&] { return Count("echo") == 51; }));
    EXPECT_EQ(events.back().payload->Get("i")->Value(), "49");
}

TEST_F(SocketIoClientTest, CloseSaysDisconnectOnceAndNothingAfterwards) {
    NodeServer server({});
    ASSERT_TRUE(Connect(server.url()));
    client->Emit("echo", engine::json::Parse(R"({"late":"true"})"));
    client->Close();
    // The state changes inside Close itself, before another frame has run.
    EXPECT_FALSE(client->IsConnected());
    EXPECT_EQ(client->SessionId(), "");
    runtime->Advance(0.5);
    ASSERT_EQ(Count("disconnect"), 1);
    EXPECT_EQ(Last("disconnect")->Value(), "io client disconnect");
    // Without a connection Emit reports false to its caller.
    EXPECT_FALSE(client->Emit("echo", nullptr));

    // And the same client connects again, with a new session.
    ASSERT_TRUE(Connect(server.url()));
    EXPECT_EQ(Count("connect"), 2);
}

TEST_F(SocketIoClientTest, LostConnectionReconnectsOnlyWhenSwitchedOn) {
    NodeServer server({});
    struct Case {
        const char* what;
        const char* event;
        bool reconnection;
        const char* reason;
        bool reconnects;
    } cases[] = {
        {"transport lost, reconnection on", "drop", true, "transport close", true},
        {"transport lost, reconnection off", "drop", false, "transport close", false},
        {"server's own disconnect, reconnection on", "kick", true, "io server disconnect", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clears the previous case's events, so the counts below start from zero.
        events.clear();
        client->SetReconnection(c.reconnection);
        ASSERT_TRUE(Connect(server.url()));
        const std::string first = client->SessionId();
        // The event name tells the server script how to end the connection: drop for a lost
        // transport, kick for a disconnect by the server.
        client->Emit(c.event, nullptr);
        ASSERT_TRUE(RunUntil([&] { return Count("disconnect") == 1; }));
        EXPECT_EQ(Last("disconnect")->Value(), c.reason);
        // The first retry comes after 1 s.
        RunUntil([&] { return Count("connect") == 2; }, 2.5);
        EXPECT_EQ(client->IsConnected(), c.reconnects);
        if (c.reconnects) {
            // A reconnection opens a new session and does not resume the old one.
            EXPECT_NE(client->SessionId(), first);
        }
        client->Close();
    }
}

TEST_F(SocketIoClientTest, APeerThatStopsPingingTimesOut) {
    NodeServer server({"--silent"});
    ASSERT_TRUE(Connect(server.url()));
    EXPECT_EQ(client->SessionId(), "quiet-session");
    // Ping interval 300 ms + time-out 200 ms.
    ASSERT_TRUE(RunUntil([&] { return Count("disconnect") == 1; }, 3));
    EXPECT_EQ(Last("disconnect")->Value(), "ping timeout");
    EXPECT_FALSE(client->IsConnected());
}

TEST_F(SocketIoClientTest, PingsAreAnsweredSoTheConnectionStays) {
    NodeServer server({"--ping", "100"});
    ASSERT_TRUE(Connect(server.url()));
    // The condition is never true, so this simply runs frames for one second and its false result
    // means nothing.
    RunUntil([] { return false; }, 1.0);  // ten ping rounds
    EXPECT_TRUE(client->IsConnected());
    EXPECT_EQ(Count("disconnect"), 0);
}

TEST_F(SocketIoClientTest, APayloadTheServerRefusesEndsTheConnectionCleanly) {
    NodeServer server({"--max-bytes", "1000"});
    ASSERT_TRUE(Connect(server.url()));
    auto big = engine::json::JsonNode::MakeObject();
    big->Set("text", engine::json::JsonNode::MakeLeaf(std::string(5000, 'x')));
    // Emit succeeds although the 5000 characters exceed the server's limit of 1000 bytes. The
    // refusal shows only later, as a disconnect.
    ASSERT_TRUE(client->Emit("echo", big));
    ASSERT_TRUE(RunUntil([&] { return Count("disconnect") == 1; }));
    EXPECT_FALSE(client->IsConnected());
    EXPECT_EQ(Count("echo"), 0);
}

TEST_F(SocketIoClientTest, UnusableAddressesAreConnectErrors) {
    struct Case {
        std::string url;
        std::string error;
    } cases[] = {
        {"ftp://127.0.0.1:1", "unsupported scheme \"ftp\""},
        {"127.0.0.1:3000", "no scheme in \"127.0.0.1:3000\""},
        {"http://127.0.0.1:99999999", "bad port \"99999999\""},
        {"http://user:pw@127.0.0.1:1", "credentials in the address are not supported"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        events.clear();
        client->SetUrl(c.url);
        // A bad address is not reported by this call itself but as a connect_error event, which
        // the frames below deliver.
        client->Connect();
        ASSERT_TRUE(RunUntil([&] { return Count("connect_error") == 1; }));
        EXPECT_EQ(Last("connect_error")->Value(), c.error);
    }
    // Nobody listening: refused, and not connected.
    events.clear();
    client->SetUrl("http://127.0.0.1:1");
    client->Connect();
    ASSERT_TRUE(RunUntil([&] { return Count("connect_error") == 1; }));
    // Only the part with the address is matched, so the test does not depend on the rest of the
    // message.
    EXPECT_NE(Last("connect_error")->Value().find("cannot connect to 127.0.0.1:1"), std::string::npos);
    EXPECT_FALSE(client->IsConnected());
}

// Adds a throwaway self-signed certificate to the client fixture, in a directory removed after
// each test.
class SocketIoTlsTest : public SocketIoClientTest {
protected:
    void SetUp() override {
        SocketIoClientTest::SetUp();
        // A skip in the base SetUp returns only from that function, so it has to be checked here
        // before going on.
        if (IsSkipped()) return;
        // The process id keeps test processes that run at the same time out of each other's
        // directory.
        dir = fs::temp_directory_path() / ("tamarind-sio-tls-" + std::to_string(getpid()));
        fs::create_directories(dir);
        // The address must be in subjectAltName because the client connects to an IP and not to a
        // host name. The nodes option leaves the key unencrypted, so no passphrase is asked for.
        const std::string command =
            "openssl req -x509 -newkey rsa:2048 -nodes -days 1 -subj /CN=127.0.0.1 "
            "-addext subjectAltName=IP:127.0.0.1 -keyout " +
            (dir / "key.pem").string() + " -out " + (dir / "cert.pem").string() + " > /dev/null 2>&1";
        if (std::system(command.c_str()) != 0) GTEST_SKIP() << "openssl cannot make a test certificate";
    }
    void TearDown() override {
        SocketIoClientTest::TearDown();
        std::error_code ignored;
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        fs::remove_all(dir, ignored);
    }
    fs::path dir;
};

TEST_F(SocketIoTlsTest, ConnectsOverWssWithTheDeploymentsCertificate) {
    NodeServer server({"--tls", (dir / "cert.pem").string(), (dir / "key.pem").string()});
    ASSERT_TRUE(server.url().starts_with("https://"));
    // The certificate signs itself, so the client is given that same file to verify the server
    // with.
    client->SetTls({(dir / "cert.pem").string()});
    ASSERT_TRUE(Connect(server.url()));
    client->Emit("echo", engine::json::Parse(R"({"text":"加密"})"));
    ASSERT_TRUE(RunUntil([&] { return Count("echo") == 1; }));
    EXPECT_EQ(Last("echo")->Get("text")->Value(), "加密");
}

TEST_F(SocketIoTlsTest, AnUntrustedCertificateIsRefused) {
    NodeServer server({"--tls", (dir / "cert.pem").string(), (dir / "key.pem").string()});
    // The server is set up as in the test above, but SetTls is not called, so nothing vouches for
    // its certificate and the handshake fails.
    client->SetUrl(server.url());
    client->Connect();
    ASSERT_TRUE(RunUntil([&] { return Count("connect_error") == 1; }));
    EXPECT_NE(Last("connect_error")->Value().find("TLS handshake"), std::string::npos);
    EXPECT_FALSE(client->IsConnected());
}

}  // namespace
