// The client's requests against the real game server (server/), started on
// loopback by the test: the content download of a published change, and the
// account and cloud-save requests of the request table with their tokens.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/http/HttpClient.h"
#include "engine/json/JsonParser.h"
#include "engine/log/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/resources/Resources.h"
#include "engine/runtime/Runtime.h"
#include "game/Controller/GameController.h"
#include "game/Controller/MainController.h"
#include "game/Data/Config.h"
#include "game/Data/ServerRequests.h"
#include "support/GameServerProcess.h"

namespace fs = std::filesystem;
using Tamarind::Controller::GameController;
using Tamarind::Data::ServerRequests;

namespace {

using tamarind_test::kServerDir;
using tamarind_test::RunCommand;
using GameServer = tamarind_test::GameServerProcess;

// Every test gets its own server process, data directory and content copy. The client side is a
// Runtime and an HttpClient built on it; answers arrive while Send or a test's own loop runs
// frames.
class GameServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        // GTEST_SKIP returns from SetUp, and gtest then runs TearDown without the test body.
        // server is still null at that point, for which reset() does nothing.
        if (!tamarind_test::GameServerInstalled())
            GTEST_SKIP() << "the game server is not installed (cd server && npm ci)";
        engine::Log::SetEcho(false);
        // The process id keeps test processes running side by side apart. remove_all clears what
        // an earlier process with the same id may have left behind.
        dir = fs::temp_directory_path() / ("tamarind-gameserver-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "content");
        // The server works on a copy, so a test can edit and publish a dataset without touching
        // the source tree.
        for (const auto& entry : fs::directory_iterator(fs::path(TAMARIND_SOURCE_ROOT) / "content" / "Data"))
            fs::copy_file(entry.path(), dir / "content" / entry.path().filename());
        server = std::make_unique<GameServer>(dir / "data", dir / "content");
        // An empty URL means the start failed. The fatal failure ends SetUp, and gtest then leaves
        // out the test body.
        ASSERT_FALSE(server->url().empty()) << "the game server did not start";

        engine::Runtime::SetCurrent(runtime);
        engine::HttpClient::SetCurrent(http);
        engine::PreferenceStore::SetCurrent(prefs);
        engine::Resources::SetCurrent(nullptr);  // the shipped content
        // The configuration cached before the run is the one in force for it.
        prefs->SetString("gamedata_config",
                         R"({"host":")" + server->url() + R"(", "connectionTimeout":"10"})");
        // Made after the preference store is current and holds the server's address, as the
        // configuration is taken from that cached entry. The tests call ServerRequests::Post
        // without naming a host.
        GameController::config = std::make_shared<Tamarind::Data::Config>("config");
    }
    void TearDown() override {
        // The server goes before its directory is removed, so the files do not vanish under a
        // running process.
        server.reset();
        engine::HttpClient::SetCurrent(nullptr);
        engine::Runtime::SetCurrent(nullptr);
        engine::PreferenceStore::SetCurrent(nullptr);
        fs::remove_all(dir);
    }

    // Runs the server's command line tool as a separate process on the same data directory while
    // the server is up. It returns void because ASSERT_EQ can be used only in such functions.
    void Publish() {
        const std::string command = "node '" + (kServerDir / "src" / "cli.js").string() +
                                    "' publish --data-dir '" + (dir / "data").string() + "' --content-dir '" +
                                    (dir / "content").string() + "' > /dev/null";
        ASSERT_EQ(RunCommand(command), 0);
    }

    // Sends one request and runs frames until its answer arrives.
    engine::HttpResponse Send(engine::HttpRequest request) {
        std::optional<engine::HttpResponse> answer;
        http->Send(std::move(request), [&](engine::HttpResponse r) { answer = std::move(r); });
        // Nothing is delivered unless frames run, so waiting and running alternate. After 2000
        // turns the loop gives up, and a missing answer comes back as status 0 with "no answer"
        // instead of hanging the test.
        for (int i = 0; i < 2000 && !answer; ++i) {
            http->WaitForActivity(20);
            runtime->RunFrame(0.01);
        }
        return answer.value_or(engine::HttpResponse{0, "", "no answer"});
    }
    engine::json::NodePtr SendJson(engine::HttpRequest request) {
        auto answer = Send(std::move(request));
        // Does not stop the test: a refused request is reported with its status and body, and a
        // body that does not parse yields an empty object instead of null.
        EXPECT_TRUE(answer.Succeeded()) << answer.status << " " << answer.error << " " << answer.body;
        auto node = engine::json::Parse(answer.body);
        return node ? node : engine::json::JsonNode::MakeObject();
    }

    struct Login {
        std::string profileId, sessionToken;
    };
    // Logs in with two requests. The development login gives a user id and an identity token, and
    // posting those with the device to the profiles request gives the profile id and the session
    // token used by later requests.
    Login LogIn(const std::string& user, const std::string& device) {
        auto identity = SendJson(engine::HttpRequest::Get(server->url() + "dev/login?user=" + user, 10));
        auto profile = SendJson(ServerRequests::Post(
            ServerRequests::profiles,
            {device, identity->Get("userId")->Value(), "", identity->Get("identityToken")->Value()}));
        return {profile->Get("_id")->Value(), profile->Get(ServerRequests::sessionTokenKey)->Value()};
    }

    fs::path dir;
    std::unique_ptr<GameServer> server;
    // Declared before http, whose initializer uses it; members are initialized in order of
    // declaration.
    std::shared_ptr<engine::Runtime> runtime = std::make_shared<engine::Runtime>();
    std::shared_ptr<engine::HttpClient> http = std::make_shared<engine::HttpClient>(runtime);
    std::shared_ptr<engine::PreferenceStore> prefs = std::make_shared<engine::PreferenceStore>();
};

}  // namespace

TEST_F(GameServerTest, ThePublishedChangeIsDownloadedAndUsedAtOnce) {
    // The stream is a temporary, destroyed at the end of this statement, so the file is written
    // and closed before Publish reads it.
    std::ofstream(dir / "content" / "books.json") << R"([{"id":"b01","name":"孫子兵法"}])";
    Publish();

    GameController controller;
    controller.StartInitGameData();
    // StartInitGameData only begins the work; the downloads and the build complete over these
    // frames.
    for (int i = 0; i < 2000 && !controller.dataLoaded; ++i) {
        http->WaitForActivity(20);
        runtime->RunFrame(0.01);
    }
    ASSERT_TRUE(controller.dataLoaded);
    EXPECT_EQ(controller.nDataset, 1);
    EXPECT_EQ(controller.nDatasetSuccessDownload, 1);
    // Nothing was stored at first, so the client counts from version 20, and the one published
    // change makes it 21.
    EXPECT_EQ(prefs->GetInt("gamedata_version"), 21);
    ASSERT_EQ(GameController::books->collection.size(), 1u);
    EXPECT_EQ(GameController::books->collection[0].Get<std::string>("name"), "孫子兵法");
}

TEST_F(GameServerTest, CloudSaveRequestsCarryTheSessionTheServerIssued) {
    Login alice = LogIn("alice", "device-a");
    // Fatal, since the requests below mean nothing without a profile and a session.
    ASSERT_FALSE(alice.profileId.empty());
    ASSERT_FALSE(alice.sessionToken.empty());

    auto named = SendJson(ServerRequests::Post(ServerRequests::setProfileName,
                                               {alice.profileId, "陳大文", alice.sessionToken}));
    EXPECT_EQ(named->Get("status")->Value(), "ok");
    EXPECT_EQ(named->Get("profile")->Get("name")->Value(), "陳大文");
    auto pushes = Send(ServerRequests::Post(ServerRequests::pushes, {"device-a", alice.sessionToken}));
    EXPECT_TRUE(pushes.Succeeded()) << pushes.status << " " << pushes.body;
    EXPECT_EQ(pushes.body, "");  // nothing waits for this device

    // The save travels as a JSON text inside the request. Its saveIndex, 7, is what the list shows
    // and what the request for a single slot names further down.
    auto stored = Send(
        ServerRequests::Post(ServerRequests::players,
                             {"device-a", alice.profileId,
                              R"({"saveIndex":"7","time":"1234","name":"陽光毒男"})", alice.sessionToken}));
    EXPECT_TRUE(stored.Succeeded()) << stored.status << " " << stored.body;

    auto list =
        SendJson(ServerRequests::Post(ServerRequests::playerList, {alice.profileId, alice.sessionToken}));
    ASSERT_EQ(list->Count(), 1u);
    EXPECT_EQ(list->At(0)->Get("saveIndex")->Value(), "7");
    EXPECT_EQ(list->At(0)->Get("time")->Value(), "1234");

    auto slot =
        SendJson(ServerRequests::Post(ServerRequests::player, {alice.profileId, "7", alice.sessionToken}));
    // The slot's answer nests the saved text under "json" as a parsed object, so its name can be
    // read by key.
    EXPECT_EQ(slot->Get("json")->Get("name")->Value(), "陽光毒男");

    // Another account's session reaches none of alice's saves.
    Login bob = LogIn("bob", "device-b");
    // Bob's session is valid but belongs to another profile, which gives 403. An empty session
    // names nobody and gives 401.
    auto refused =
        Send(ServerRequests::Post(ServerRequests::playerList, {alice.profileId, bob.sessionToken}));
    EXPECT_EQ(refused.status, 403) << refused.body;
    auto noSession = Send(ServerRequests::Post(ServerRequests::player, {alice.profileId, "7", ""}));
    EXPECT_EQ(noSession.status, 401) << noSession.body;
}
