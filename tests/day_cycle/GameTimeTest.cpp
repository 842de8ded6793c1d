// Energy over play time (the one-second tick) and over time away, measured
// with the game server's own clock through its "timestamp" answer.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "day_cycle/DayTestSupport.h"
#include "engine/log/Log.h"
#include "engine_http/LoopbackHttpServer.h"
#include "game/Controller/MainController.h"

namespace daytest {
namespace {

namespace fs = std::filesystem;
using Tamarind::Controller::MainController;
using testsupport::CannedReply;
using testsupport::HttpExchange;
using testsupport::LoopbackHttpServer;

// The path comes from the source tree, so the test runs the server's script directly from there.
const fs::path kServerDir = fs::path(TAMARIND_SOURCE_ROOT) / "server";

// The game server as a child process on a free loopback port.
class GameServer {
public:
    // Starts node with port 0, which lets the system choose a free port, and then reads the
    // child's output until it announces its address. url() stays empty if the pipe fails or the
    // output ends before that line, so callers have to check it.
    GameServer(const fs::path& dataDir, const fs::path& contentDir) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            // The child's standard output becomes the pipe. Both original descriptors are then
            // closed, as the duplicate is the only one it needs.
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            const std::string index = (kServerDir / "src" / "index.js").string();
            execlp("node", "node", index.c_str(), "--port", "0", "--data-dir", dataDir.c_str(),
                   "--content-dir", contentDir.c_str(), static_cast<char*>(nullptr));
            // Reached only when node cannot be started. _exit leaves without running the exit
            // handlers or flushing the buffers copied from the test process.
            _exit(127);
        }
        // The parent must give up its write end; otherwise fgets would never see the end of the
        // stream if the child died, and the loop below would hang.
        close(out[1]);
        FILE* stream = fdopen(out[0], "r");
        char line[512];
        while (stream && std::fgets(line, sizeof line, stream)) {
            const std::string text(line);
            if (text.starts_with("listening on ")) {
                // "listening on " has 13 characters. The last character before the line end is at
                // index n, so the address is n - 12 long: in "listening on abc" n is 15 and the
                // length is 3.
                url_ = text.substr(13, text.find_last_not_of("\r\n") - 12);
                break;
            }
        }
        // The stream is kept open for as long as the server lives, since closing the read end
        // would make its later output fail.
        output_ = stream;
    }
    ~GameServer() {
        // Without this check a failed start would pass -1 to kill, which addresses every process
        // the user may signal. Waiting for the child also means it has stopped before the test
        // removes its directory.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (output_) std::fclose(output_);
    }
    const std::string& url() const { return url_; }

private:
    pid_t pid_ = -1;
    FILE* output_ = nullptr;
    std::string url_;
};

class GameTimeTest : public DayTest {
protected:
    // Runs frames while the request is on the wire, waiting on its socket.
    void AwaitServer() {
        // First waits for the request to be sent, without letting game time pass, and then for it
        // to finish. Each turn of the second loop adds 0.001 s, at most 2 s in all, so the energy
        // tick with its 300 s period cannot blur the measured result. Both loops are bounded and
        // end without an error, so the caller has to check the outcome.
        for (int i = 0; i < 2000 && http->InFlight() == 0; ++i) runtime->RunFrame(0);
        for (int i = 0; i < 2000 && http->InFlight() > 0; ++i) {
            http->WaitForActivity(10);
            runtime->RunFrame(0.001);
        }
        runtime->RunFrame(0);
    }
    void UseHost(const std::string& host) {
        // The configuration made in SetUp is replaced by one read from this stored text. It has to
        // happen before StartCareer for the first synchronisation to go to the given host.
        engine::PreferenceStore::Current().SetString(
            "gamedata_config", R"({"host":")" + host + R"(", "connectionTimeout":"10"})");
        GameController::config = std::make_shared<Tamarind::Data::Config>("config");
    }
};

TEST_F(GameTimeTest, EveryPeriodOfPlayGrantsEnergy) {
    StartCareer(6, [](Player& p) {
        p.SetEnergyRecoverDurationInSecond(300);
        p.SetEnergyRecoverRate(1);
    });
    player->SetEnergy(50);
    const int time = player->time();
    // One second short of the 300 s period grants nothing, and the next second grants 1. Another
    // 600 s are two more periods, which brings 51 to 53.
    runtime->FastForward(299);
    EXPECT_EQ(player->energy(), 50);
    runtime->FastForward(1);
    EXPECT_EQ(player->energy(), 51);
    EXPECT_EQ(player->time(), time + 300);
    runtime->FastForward(600);
    EXPECT_EQ(player->energy(), 53);
}

TEST_F(GameTimeTest, TimeAwayIsMeasuredWithTheServersClock) {
    if (!fs::is_directory(kServerDir / "node_modules") || std::system("node --version > /dev/null 2>&1") != 0)
        GTEST_SKIP() << "the game server is not installed (cd server && npm ci)";
    // A real server answers in real time, so the clock must not jump ahead while the request is
    // under way.
    runtime->fastForward = false;
    // The process id in the name keeps test runs at the same time apart, and remove_all clears
    // what an earlier run with the same id may have left.
    const fs::path dir = fs::temp_directory_path() / ("tamarind-daytime-" + std::to_string(getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir / "content");
    for (const auto& entry : fs::directory_iterator(fs::path(TAMARIND_SOURCE_ROOT) / "content" / "Data"))
        fs::copy_file(entry.path(), dir / "content" / entry.path().filename());
    {
        // The inner block ends the server's life before the directory is removed.
        GameServer server(dir / "data", dir / "content");
        ASSERT_FALSE(server.url().empty()) << "the game server did not start";
        UseHost(server.url());
        auto& prefs = engine::PreferenceStore::Current();

        // First synchronisation: nothing stored yet, nothing granted.
        StartCareer(6, [](Player& p) {
            p.SetEnergyRecoverDurationInSecond(300);
            p.SetEnergyRecoverRate(2);
        });
        player->SetEnergy(10);
        AwaitServer();
        ASSERT_TRUE(MainController::isConnected);
        ASSERT_TRUE(prefs.HasKey("server_time"));
        const int serverNow = prefs.GetInt("server_time");
        EXPECT_EQ(player->serverTime(), serverNow);
        EXPECT_EQ(player->energy(), 10);

        // The game was left 1000 s before the server's present: 3 whole periods.
        controller->OnAppFocus(false);
        // The stored time is moved back while the app is out of focus, because regaining focus
        // starts the comparison. 1000 s hold 3 whole periods of 300 s at 2 energy each, so 10
        // becomes 16, and the 100 s left over add nothing.
        prefs.SetInt("server_time", serverNow - 1000);
        controller->OnAppFocus(true);
        AwaitServer();
        EXPECT_TRUE(MainController::isConnected);
        EXPECT_EQ(player->energy(), 16);
        // The server's clock keeps running during the test, so the new time may be equal or later,
        // but no longer the one moved back.
        EXPECT_GE(prefs.GetInt("server_time"), serverNow);
    }
    fs::remove_all(dir);
}

TEST_F(GameTimeTest, AnAnswerThatIsNoNumberGrantsNothing) {
    runtime->fastForward = false;
    // The reply arrives with status 200, so it is the text that has to be turned down, not the
    // connection.
    LoopbackHttpServer server([](const HttpExchange&) { return CannedReply{200, "abc"}; });
    UseHost(server.BaseUrl());
    // A stored time of 1000 lies far in the past. If the answer were taken for a time, the gap
    // would show up as granted energy; instead the energy stays at 10 and the stored time is kept.
    engine::PreferenceStore::Current().SetInt("server_time", 1000);
    StartCareer(6);
    player->SetEnergy(10);
    AwaitServer();
    EXPECT_FALSE(MainController::isConnected);
    EXPECT_EQ(player->energy(), 10);
    EXPECT_EQ(engine::PreferenceStore::Current().GetInt("server_time"), 1000);
    EXPECT_EQ(player->serverTime(), static_cast<int>(runtime->UnixTime())) << "the device time stands in";
}

TEST_F(GameTimeTest, AnUnreachableServerLeavesTheDayGoing) {
    StartCareer(6, [](Player& p) { p.SetWorkExistence(0); });  // the fixture's host refuses connections
    WaitFor(Waiting::Action);
    controller->OfficeSocial();
    WaitFor(Waiting::Action);
    // The failed request must not hold up play: the action still ends day 6 while isConnected
    // stays false.
    EXPECT_EQ(player->day(), 7);
    EXPECT_FALSE(MainController::isConnected);
}

}  // namespace
}  // namespace daytest
