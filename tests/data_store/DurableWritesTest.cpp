// Writes the player must find after a crash: each writer flushes, so a second store opened on the
// same file while the game's own is still open sees them.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "engine/http/HttpClient.h"
#include "engine/json/JsonParser.h"
#include "engine/log/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/resources/Resources.h"
#include "engine/runtime/Runtime.h"
#include "engine/text/Base64.h"
#include "engine_http/LoopbackHttpServer.h"
#include "game/Controller/GameController.h"
#include "game/Controller/MainController.h"
#include "game/Data/Player.h"
#include "game/Data/Profile.h"

using engine::PreferenceStore;
using Tamarind::Controller::GameController;
using testsupport::CannedReply;
using testsupport::HttpExchange;
using testsupport::LoopbackHttpServer;

namespace {

// Works in a directory named after the process id, so that test processes running side by side
// keep apart.
class DurableWritesTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        std::filesystem::remove_all(dir);
        engine::Runtime::SetCurrent(runtime);
        engine::HttpClient::SetCurrent(http);
        engine::Resources::SetCurrent(std::make_shared<engine::Resources>(TAMARIND_TEST_DATA "/store"));
        Tamarind::Controller::MainController::connectionTimeout = 5;
    }
    // The current pointers outlive the fixture, so they are cleared here; otherwise a later test
    // in the process could reach this one's objects.
    void TearDown() override {
        engine::HttpClient::SetCurrent(nullptr);
        engine::Runtime::SetCurrent(nullptr);
        engine::Resources::SetCurrent(nullptr);
        PreferenceStore::SetCurrent(nullptr);
        std::filesystem::remove_all(dir);
    }

    // Starts the load, then alternates waiting for HTTP activity with running a frame, for at most
    // 1000 rounds, so a stuck load fails instead of hanging. A second call needs StartInitGameData
    // to have cleared dataLoaded, or the loop would end at once. The ASSERT leaves this helper
    // alone; the calling test goes on.
    void RunInitGameData() {
        controller.StartInitGameData();
        for (int i = 0; i < 1000 && !controller.dataLoaded; ++i) {
            http->WaitForActivity(20);
            runtime->RunFrame(0.0);
        }
        ASSERT_TRUE(controller.dataLoaded);
    }

    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("tamarind_durable_" + std::to_string(::getpid()));
    std::shared_ptr<engine::Runtime> runtime = std::make_shared<engine::Runtime>();
    // Built from runtime, so it must stay declared after it: members are initialised in
    // declaration order.
    std::shared_ptr<engine::HttpClient> http = std::make_shared<engine::HttpClient>(runtime);
    GameController controller;
};

TEST_F(DurableWritesTest, SavesTheProfileEnergyAndDownloadedDatasetsReachTheFile) {
    // Dataset names with "_" go through the protocol like the others and move the version on.
    std::mutex mutex;
    std::map<std::string, CannedReply> answers{
        {"/datasets?d=20",
         {200,
          R"({"datasets":["incidents_field","incidents_challenge","incidents_assessment"],"version":21})"}},
        {"/data/incidents_field", {200, engine::text::EncodeBase64(R"([{"id":"f1"}])")}},
        {"/data/incidents_challenge", {200, engine::text::EncodeBase64(R"([{"id":"c1"}])")}},
        {"/data/incidents_assessment", {500, "busy"}},
    };
    // Declared after mutex and answers, which its handler captures by reference, so it is
    // destroyed before them. A target that the map lacks gets 404.
    LoopbackHttpServer host([&](const HttpExchange& r) {
        std::lock_guard lock(mutex);
        auto it = answers.find(r.target);
        return it == answers.end() ? CannedReply{404, "no such dataset"} : it->second;
    });
    const auto file = dir / PreferenceStore::kFileName;
    auto prefs = std::make_shared<PreferenceStore>(file);
    PreferenceStore::SetCurrent(prefs);
    prefs->SetString("gamedata_config", R"({"host":")" + host.BaseUrl() + R"(", "connectionTimeout":"7"})");
    // This 20 becomes the d=20 of the list request, whose answer offers version 21.
    prefs->SetInt("gamedata_version", 20);
    prefs->Flush();
    // Each write is looked for before the next writer's flush could carry it along.
    PreferenceStore disk(file);
    ASSERT_EQ(disk.recoveredFrom(), "");

    // A failed dataset keeps the version, so only each dataset's own flush stores it.
    RunInitGameData();
    EXPECT_EQ(controller.nDatasetSuccessDownload, 2);
    EXPECT_EQ(disk.GetString("gamedata_incidents_field"), R"([{"id":"f1"}])");
    EXPECT_EQ(disk.GetString("gamedata_incidents_challenge"), R"([{"id":"c1"}])");
    // Two of the three datasets arrived, so the version stays 20 and the next run asks for d=20
    // again. Had it moved to 21, the request would carry d=21, which answers does not hold.
    EXPECT_EQ(disk.GetInt("gamedata_version"), 20);
    {
        // The host is still serving, so the map is changed under the lock its handler takes.
        std::lock_guard lock(mutex);
        answers["/data/incidents_assessment"] = {200, engine::text::EncodeBase64(R"([{"id":"a1"}])")};
    }
    RunInitGameData();
    EXPECT_EQ(controller.nDatasetSuccessDownload, 3);
    EXPECT_EQ(disk.GetString("gamedata_incidents_assessment"), R"([{"id":"a1"}])");
    EXPECT_EQ(disk.GetInt("gamedata_version"), 21);

    Tamarind::Data::Player player(
        engine::json::Parse(R"({"saveIndex": "4", "day": "31", "energyMax": "100"})"));
    player.Save();
    // A saveIndex of 4 gives the key save_004, padded to three digits. Searching for a fragment
    // leaves the other fields of the save free to change.
    EXPECT_NE(disk.GetString("save_004").find(R"("day":"31")"), std::string::npos)
        << disk.GetString("save_004");
    // No Save follows, so the setter itself has to bring the value to the file.
    player.SetEnergy(60);
    EXPECT_EQ(disk.GetInt("energy"), 60);
    // The name must reach the file through a temporary object, and it is expected back as plain
    // UTF-8.
    Tamarind::Data::Profile().SetName("阿明");
    EXPECT_EQ(disk.GetString("gamedata_profile"), R"({"name":"阿明"})");
}

}  // namespace
