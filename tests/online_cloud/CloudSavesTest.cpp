// Cloud saves against the real game server on loopback: devices log in with
// the development provider, register and name the profile, mirror their saves
// both ways, take pushed saves, renew a refused session, and keep their
// careers when the network fails.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "engine/http/HttpClient.h"
#include "engine/json/JsonParser.h"
#include "engine/log/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/resources/Resources.h"
#include "engine/runtime/Runtime.h"
#include "game/Controller/DevSocialLogin.h"
#include "game/Controller/GameController.h"
#include "game/Controller/MainController.h"
#include "game/Controller/OnlineMenuServer.h"
#include "game/Data/Config.h"
#include "game/Data/Player.h"
#include "support/GameServerProcess.h"

namespace fs = std::filesystem;
using Tamarind::Controller::DevSocialLogin;
using Tamarind::Controller::GameController;
using Tamarind::Controller::MainController;
using Tamarind::Controller::MenuServer;
using Tamarind::Controller::OnlineMenuServer;
using Tamarind::Data::Player;
using Tamarind::Data::Profile;

namespace {

// Builds a record by hand with every value as a string: slot 0, time 100 and name "阿明" give
// {"saveIndex":"0", "time":"100", "name":"阿明", "day":"321"}. The name is not escaped, so it must
// not contain quotes or backslashes.
std::string SaveText(int slot, int time, const std::string& name, bool endless = false) {
    return R"({"saveIndex":")" + std::to_string(slot) + R"(", "time":")" + std::to_string(time) +
           R"(", "name":")" + name + R"(", "day":"321")" + (endless ? R"(, "endless":"True")" : "") + "}";
}

// One device: its own preference store, id, profile, login and server client.
struct Device {
    // Two devices with the same user share an account; the id tells them apart. Profile, login and
    // server stay null until Start.
    Device(std::string id, std::string user) : id(std::move(id)), user(std::move(user)) {}
    // The current store and the device id are global, so code such as Player::FromSlot acts for
    // whichever device was put in use last. Call this, Start or LogIn before going on with another
    // device.
    void Use() {
        engine::PreferenceStore::SetCurrent(prefs);
        MainController::deviceUniqueIdentifier = id;
    }
    void Start() {
        Use();
        profile = std::make_unique<Profile>();
        login = std::make_unique<DevSocialLogin>(user);
        // The callbacks hold this device's address, so a Device must not be moved once started.
        // The notice callback joins its two texts, so an expected "noNetwork" means the second was
        // empty.
        server = std::make_unique<OnlineMenuServer>(
            *profile, [this] { return login->identityToken(); },
            OnlineMenuServer::Screen{
                [this](const std::string& t) { uploadCounts.push_back(t); },
                [this](const std::string& t) { downloadCounts.push_back(t); },
                [this](const std::string& id, const std::string& r) { notices.push_back(id + r); }});
    }
    // Reads this device's own store, whichever device is in use.
    std::string Slot(int slot, bool endless = false) const {
        return prefs->GetString(Player::SlotKey(slot, endless));
    }

    std::string id, user;
    std::shared_ptr<engine::PreferenceStore> prefs = std::make_shared<engine::PreferenceStore>();
    // Members are destroyed in reverse order, so the server goes before the login and profile it
    // was built on.
    std::unique_ptr<Profile> profile;
    std::unique_ptr<DevSocialLogin> login;
    std::unique_ptr<OnlineMenuServer> server;
    std::vector<std::string> uploadCounts, downloadCounts, notices;
};

class CloudSavesTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping leaves SetUp at once and the test body does not run, but TearDown still does,
        // with no server created.
        if (!tamarind_test::GameServerInstalled()) GTEST_SKIP() << "the game server is not installed";
        engine::Log::SetEcho(false);
        // The process id keeps test runs at the same time apart; the removal clears what an
        // earlier run with the same id may have left.
        dir = fs::temp_directory_path() / ("tamarind-cloud-" + std::to_string(getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir / "content");
        std::ofstream(dir / "content" / "books.json") << "[]";
        server = std::make_unique<tamarind_test::GameServerProcess>(dir / "data", dir / "content");
        ASSERT_FALSE(server->url().empty()) << "the game server did not start";
        engine::Runtime::SetCurrent(runtime);
        engine::HttpClient::SetCurrent(http);
        engine::Resources::SetCurrent(nullptr);
        // The address is known only once the server has started, so the configuration comes after
        // it.
        UseHost(server->url());
    }
    void TearDown() override {
        // The server stops before its data directory is removed. The global pointers are cleared
        // so that the next test does not pick up this one's objects.
        server.reset();
        GameController::config.reset();
        engine::HttpClient::SetCurrent(nullptr);
        engine::Runtime::SetCurrent(nullptr);
        engine::PreferenceStore::SetCurrent(nullptr);
        engine::Log::SetEcho(true);
        fs::remove_all(dir);
    }

    void UseHost(const std::string& host) {
        GameController::config = std::make_shared<Tamarind::Data::Config>(
            engine::json::Parse(R"({"host":")" + host + R"(", "connectionTimeout":"10"})"));
    }

    // Runs frames until the task has finished; answers its result.
    template <typename T>
    T Run(engine::Task<T> task) {
        std::optional<T> result;
        // The lambda captures nothing and takes the task and the result as parameters: the closure
        // is gone at the end of this statement, while the coroutine keeps its parameters until it
        // finishes.
        runtime->Start(this, [](engine::Task<T> inner, std::optional<T>& out) -> engine::Task<> {
            out = co_await std::move(inner);
        }(std::move(task), result));
        // Bounded so that a task that never finishes fails the test instead of hanging it: 3000
        // frames of 0.01 are 30 seconds of game time.
        for (int i = 0; i < 3000 && !result; ++i) {
            http->WaitForActivity(10);
            runtime->RunFrame(0.01);
        }
        EXPECT_TRUE(result.has_value()) << "the task did not finish";
        // A fatal assertion cannot be used in a function that returns a value, so an unfinished
        // task is reported above and answered with a default T.
        return result.value_or(T{});
    }
    // The same for tasks without a result, where a flag takes the place of the optional.
    void Run(engine::Task<> task) {
        bool done = false;
        runtime->Start(this, [](engine::Task<> inner, bool& finished) -> engine::Task<> {
            co_await std::move(inner);
            finished = true;
        }(std::move(task), done));
        for (int i = 0; i < 3000 && !done; ++i) {
            http->WaitForActivity(10);
            runtime->RunFrame(0.01);
        }
        EXPECT_TRUE(done) << "the task did not finish";
    }

    // The device's login through the development provider, as the menu does it.
    void LogIn(Device& device) {
        device.Use();
        bool answered = false;
        device.login->LogInWithReadPermissions({"email"}, [&] { answered = true; });
        for (int i = 0; i < 3000 && !answered; ++i) {
            http->WaitForActivity(10);
            runtime->RunFrame(0.01);
        }
        // The callback tells only that an answer came, not that the login succeeded.
        ASSERT_TRUE(device.login->IsLoggedIn());
        // SetProfile is called after this, once the profile carries the account's id.
        device.profile->SetFacebookId(device.login->AccessTokenUserId());
    }

    fs::path dir;
    std::unique_ptr<tamarind_test::GameServerProcess> server;
    std::shared_ptr<engine::Runtime> runtime = std::make_shared<engine::Runtime>();
    // Declared after the runtime, which it is built from.
    std::shared_ptr<engine::HttpClient> http = std::make_shared<engine::HttpClient>(runtime);
};

TEST_F(CloudSavesTest, ANewProfileUploadsItsSavesAndASecondDeviceReceivesThem) {
    Device a("device-a", "amy");
    a.Start();
    a.prefs->SetString(Player::SlotKey(0), SaveText(0, 100, "阿明"));
    a.prefs->SetString(Player::SlotKey(0, true), SaveText(0, 150, "阿明", true));
    a.prefs->SetString(Player::SlotKey(1), SaveText(1, 200, "阿芳"));
    a.profile->SetCurrentSaveIndex(1);
    LogIn(a);
    EXPECT_EQ(Run(a.server->SetProfile(*a.profile)), MenuServer::ProfileOutcome::NewProfile);
    EXPECT_FALSE(a.profile->id().empty());
    // Three records in two slots make two steps, 0 and 1; the closing empty text takes the message
    // away.
    EXPECT_EQ(a.uploadCounts, (std::vector<std::string>{"資料同步中⋯⋯0/1", "資料同步中⋯⋯1/1", ""}));
    // Marks that this device's saves and the profile's have been brought together, so later logins
    // need not replace the local ones.
    EXPECT_EQ(a.prefs->GetInt(OnlineMenuServer::kClearSaveKey), 1);

    // The name entry: refused, taken, accepted.
    EXPECT_EQ(Run(a.server->SetProfileName(*a.profile, "!")), MenuServer::NameOutcome::Invalid);
    EXPECT_EQ(Run(a.server->SetProfileName(*a.profile, "陳大文")), MenuServer::NameOutcome::Accepted);
    EXPECT_EQ(a.profile->name(), "陳大文");
    // A different user and so a different profile: a name is refused when another account holds
    // it.
    Device other("device-o", "otto");
    other.Start();
    LogIn(other);
    Run(other.server->SetProfile(*other.profile));
    EXPECT_EQ(Run(other.server->SetProfileName(*other.profile, "陳大文")), MenuServer::NameOutcome::Exists);

    // Another device of the same account, holding a career of its own, takes the profile's saves.
    Device b("device-b", "amy");
    b.Start();
    // Its time of 999 is later than the server's 100, yet the server's save must win: a first
    // login does not go by the newer time.
    b.prefs->SetString(Player::SlotKey(0), SaveText(0, 999, "本機"));
    LogIn(b);
    EXPECT_EQ(Run(b.server->SetProfile(*b.profile)), MenuServer::ProfileOutcome::Named);
    EXPECT_EQ(b.profile->name(), "陳大文");
    // Again two steps for three records, but counted against 2, so "2/2" never appears before the
    // empty text.
    EXPECT_EQ(b.downloadCounts, (std::vector<std::string>{"資料同步中⋯⋯0/2", "資料同步中⋯⋯1/2", ""}));
    EXPECT_EQ(Player::FromSlot(0).name(), "阿明");
    EXPECT_EQ(Player::FromSlot(0, true).time(), 150);
    EXPECT_EQ(Player::FromSlot(1).name(), "阿芳");
    EXPECT_EQ(b.profile->currentSaveIndex(), 1);
    EXPECT_EQ(b.prefs->GetInt(OnlineMenuServer::kClearSaveKey), 1);
    // The local career was set aside during the download; its copy is gone once the download has
    // succeeded.
    EXPECT_FALSE(b.prefs->HasKey(OnlineMenuServer::BackupKey(0, false)));

    // Later logins download only what changed: nothing here.
    b.downloadCounts.clear();
    // The whole stored text is compared, so even a rewrite with other values in the same career
    // would show.
    const std::string before = b.Slot(0);
    EXPECT_EQ(Run(b.server->SetProfile(*b.profile)), MenuServer::ProfileOutcome::Named);
    EXPECT_EQ(b.Slot(0), before);
    EXPECT_TRUE(b.notices.empty());
}

TEST_F(CloudSavesTest, AFailedDownloadNeverLosesTheLocalCareers) {
    Device a("device-a", "amy");
    a.Start();
    a.prefs->SetString(Player::SlotKey(0), SaveText(0, 100, "雲端"));
    LogIn(a);
    Run(a.server->SetProfile(*a.profile));
    Run(a.server->SetProfileName(*a.profile, "阿美"));

    // A device with careers of its own logs in to the known profile, and the
    // server goes away before the saves come down.
    Device b("device-b", "amy");
    b.Start();
    const std::string mine = SaveText(0, 500, "本機"), mineEndless = SaveText(0, 600, "本機", true);
    b.prefs->SetString(Player::SlotKey(0), mine);
    b.prefs->SetString(Player::SlotKey(0, true), mineEndless);
    // This device never logs in here; the id and name are set by hand so that it stands where a
    // login to the known profile would leave it.
    b.profile->SetId(a.profile->id());
    b.profile->SetName("阿美");
    server->Stop();
    EXPECT_FALSE(Run(b.server->ReplaceLocalSaves(*b.profile)));
    // Both records must come back character for character, the endless one included, and no backup
    // key may remain beside them.
    EXPECT_EQ(b.Slot(0), mine);
    EXPECT_EQ(b.Slot(0, true), mineEndless);
    EXPECT_FALSE(b.prefs->HasKey(OnlineMenuServer::kClearSaveKey));  // the next login tries again
    EXPECT_FALSE(b.prefs->HasKey(OnlineMenuServer::BackupKey(0, false)));
    EXPECT_EQ(b.notices, std::vector<std::string>{"noNetwork"});
}

// A career younger than one energy grant carries time 0, the time an absent save reads as.
TEST_F(CloudSavesTest, ACareerWithoutPlayTimeYetStillReachesEveryOtherDevice) {
    Device a("device-a", "amy");
    a.Start();
    a.prefs->SetString(Player::SlotKey(0), SaveText(0, 0, "新人"));
    LogIn(a);
    Run(a.server->SetProfile(*a.profile));
    Run(a.server->SetProfileName(*a.profile, "阿美"));

    // A fresh device, and one whose own young career is set aside for the server's.
    Device fresh("device-b", "amy");
    fresh.Start();
    LogIn(fresh);
    EXPECT_EQ(Run(fresh.server->SetProfile(*fresh.profile)), MenuServer::ProfileOutcome::Named);
    EXPECT_EQ(Player::FromSlot(0).name(), "新人");

    Device holder("device-c", "amy");
    holder.Start();
    // Both careers have time 0, so comparing times could not tell which to keep; the server's must
    // still replace the local one.
    holder.prefs->SetString(Player::SlotKey(0), SaveText(0, 0, "本機"));
    LogIn(holder);
    EXPECT_EQ(Run(holder.server->SetProfile(*holder.profile)), MenuServer::ProfileOutcome::Named);
    EXPECT_EQ(Player::FromSlot(0).name(), "新人");
    EXPECT_TRUE(holder.notices.empty());
}

TEST_F(CloudSavesTest, APushedSaveArrivesBeforeAMenuRoute) {
    Device a("device-a", "amy");
    a.Start();
    LogIn(a);
    Run(a.server->SetProfile(*a.profile));
    std::ofstream(dir / "push.json") << SaveText(3, 777, "支援");
    // The command-line tool works on the data directory of the running server and addresses the
    // device by the id that SetProfile has made known. An exit code other than 0 ends the test
    // here.
    ASSERT_EQ(tamarind_test::RunCommand("node '" + (tamarind_test::kServerDir / "src" / "cli.js").string() +
                                        "' push --device device-a --file '" + (dir / "push.json").string() +
                                        "' --data-dir '" + (dir / "data").string() + "' > /dev/null"),
              0);
    Run(a.server->DownloadPush());
    EXPECT_TRUE(MainController::isConnected);
    EXPECT_EQ(Player::FromSlot(3).name(), "支援");  // the slot named inside the pushed record
    // isConnected is static and still true from the first call, so the false below must come from
    // this one.
    Run(a.server->DownloadPush());
    EXPECT_FALSE(MainController::isConnected);  // nothing more waits
}

TEST_F(CloudSavesTest, ARefusedSessionIsRenewedByLoggingInAgain) {
    Device a("device-a", "amy");
    a.Start();
    LogIn(a);
    Run(a.server->SetProfile(*a.profile));
    // The upload can succeed only if the refused token is replaced along the way, which the
    // changed key then confirms.
    a.prefs->SetString(OnlineMenuServer::kSessionTokenKey, "forged");
    EXPECT_TRUE(Run(a.server->UploadAndWait(SaveText(2, 42, "阿明"))));
    EXPECT_NE(a.prefs->GetString(OnlineMenuServer::kSessionTokenKey), "forged");
    // The server holds the upload.
    a.prefs->DeleteKey(Player::SlotKey(2));
    Run(a.server->DownloadList(*a.profile));
    EXPECT_EQ(Player::FromSlot(2).time(), 42);
}

TEST_F(CloudSavesTest, WithoutAServerEveryStepFailsQuietly) {
    server->Stop();
    Device a("device-a", "amy");
    a.Start();
    a.prefs->SetString(Player::SlotKey(0), SaveText(0, 100, "阿明"));
    // Set by hand, because LogIn needs a server that answers.
    a.profile->SetFacebookId("amy");
    EXPECT_EQ(Run(a.server->SetProfile(*a.profile)), MenuServer::ProfileOutcome::NetworkError);
    EXPECT_TRUE(Run(a.server->SetProfileName(*a.profile, "x")) == MenuServer::NameOutcome::NetworkError);
    Run(a.server->DownloadPush());
    EXPECT_FALSE(MainController::isConnected);
    EXPECT_FALSE(Run(a.server->UploadAndWait(a.Slot(0))));
    // None of the failed steps may have touched the local career.
    EXPECT_EQ(Player::FromSlot(0).name(), "阿明");
}

}  // namespace
