/*
 * Checks how game content is brought up to date and built at start. InitGameData asks a content
 * host for the changes since the stored version, stores the downloaded datasets under gamedata_
 * keys, and builds the collections from cached or built-in copies. ContentHost plays the host, and
 * RunInitGameData drives frames until the controller reports dataLoaded. A test therefore writes
 * the configuration, version and cached copies first, runs, and then compares requests, log lines,
 * stored keys and collections. Later tests add a preload that parses content on a worker before
 * that run.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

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
#include "game/Data/ContentPreload.h"

using engine::PreferenceStore;
using engine::text::EncodeBase64;
using Tamarind::Controller::GameController;
using Tamarind::Controller::MainController;
using testsupport::CannedReply;
using testsupport::HttpExchange;
using testsupport::LoopbackHttpServer;

namespace {

// A content host on loopback that answers from a table of targets.
class ContentHost {
public:
    // The handler runs while the test may be changing the table, so both sides take the mutex. The
    // reply is copied out under the lock, and a target without an entry gets a 404.
    ContentHost()
        : server_([this](const HttpExchange& r) {
              std::lock_guard lock(mutex_);
              auto it = answers_.find(r.target);
              return it == answers_.end() ? CannedReply{404, "no such dataset"} : it->second;
          }) {}

    void Answer(const std::string& target, CannedReply reply) {
        std::lock_guard lock(mutex_);
        answers_[target] = std::move(reply);
    }
    void List(int d, const std::string& json) { Answer("/datasets?d=" + std::to_string(d), {200, json}); }
    // Datasets travel as Base64 of their JSON text, whereas the list is sent as plain JSON. A test
    // that needs a broken body calls Answer directly.
    void Dataset(const std::string& name, const std::string& json) {
        Answer("/data/" + name, {200, EncodeBase64(json)});
    }
    std::string BaseUrl() const { return server_.BaseUrl(); }
    std::vector<std::string> Targets() const { return server_.Targets(); }

private:
    std::mutex mutex_;
    std::map<std::string, CannedReply> answers_;
    LoopbackHttpServer server_;  // last: stops before the table goes
};

// gtest makes a new fixture object for every test, so the store starts empty and the controller is
// new. The collections, overrides and connectionTimeout are static and outlive a test.
class DataStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        engine::Log::ClearRecent();
        engine::Runtime::SetCurrent(runtime);
        engine::HttpClient::SetCurrent(http);
        PreferenceStore::SetCurrent(prefs);
        engine::Resources::SetCurrent(std::make_shared<engine::Resources>(TAMARIND_TEST_DATA "/store"));
        // Static, so it is set afresh for each test. UseHost configures 7, which makes it visible
        // whether the configured value replaced this one.
        MainController::connectionTimeout = 5;
    }
    void TearDown() override {
        engine::HttpClient::SetCurrent(nullptr);
        engine::Runtime::SetCurrent(nullptr);
        engine::Resources::SetCurrent(nullptr);
        PreferenceStore::SetCurrent(nullptr);
    }

    // The configuration cached before the run is the one in force for it.
    void UseHost(const std::string& host) {
        prefs->SetString("gamedata_config", R"({"host":")" + host + R"(", "connectionTimeout":"7"})");
    }
    void StoreVersion(int version) { prefs->SetInt("gamedata_version", version); }

    // Runs InitGameData to its end: frames without clock movement, waiting on the network between them.
    void RunInitGameData() {
        controller.StartInitGameData();
        // The loop is bounded, so a load that does not finish fails the test instead of hanging
        // it. The clock stands still in these frames; progress comes from network activity.
        for (int i = 0; i < 1000 && !controller.dataLoaded; ++i) {
            http->WaitForActivity(20);
            runtime->RunFrame(0.0);
        }
        // A fatal failure returns from this helper only, and the calling test goes on with its
        // next statement.
        ASSERT_TRUE(controller.dataLoaded);
    }

    static bool Logged(const std::string& text) {
        auto lines = engine::Log::Recent();
        return std::any_of(lines.begin(), lines.end(), [&](const auto& l) { return l.text == text; });
    }
    // For messages whose tail is not fixed, such as a parser's position. rfind with start 0 can
    // match at the beginning only, so it does not search the rest of the line.
    static bool LoggedStartingWith(const std::string& prefix) {
        auto lines = engine::Log::Recent();
        return std::any_of(lines.begin(), lines.end(),
                           [&](const auto& l) { return l.text.rfind(prefix, 0) == 0; });
    }
    static std::vector<std::string> BookIds() {
        std::vector<std::string> ids;
        for (const auto& b : GameController::books->collection) ids.push_back(b.Get<std::string>("id"));
        return ids;
    }

    // Must precede http, which is constructed from it.
    std::shared_ptr<engine::Runtime> runtime = std::make_shared<engine::Runtime>();
    std::shared_ptr<engine::HttpClient> http = std::make_shared<engine::HttpClient>(runtime);
    std::shared_ptr<PreferenceStore> prefs = std::make_shared<PreferenceStore>();
    GameController controller;
};

TEST_F(DataStoreTest, FirstRunResetsAsksForVersion20AndFallsBackToBuiltInContent) {
    ContentHost host;
    // A host that answers with an error is a different case from one that cannot be reached: this
    // one is logged as a failed download, with its status.
    host.Answer("/datasets?d=20", {503, "busy"});
    UseHost(host.BaseUrl());
    bool menuEnabled = false;
    std::vector<bool> maskStates;
    // Copies dataLoaded at the moment of the call, so the flag ends up true only if the data was
    // already loaded when the menu was enabled.
    controller.enableMainMenu = [&] { menuEnabled = controller.dataLoaded; };
    controller.loading.changed = [&] { maskStates.push_back(controller.loading.maskVisible); };

    RunInitGameData();

    EXPECT_FALSE(Logged("Game Data has been reset."));  // a first start has nothing to reset
    // No version was stored before the run. The base version 20 is written even though the list
    // request failed.
    EXPECT_EQ(prefs->GetInt("gamedata_version"), 20);
    EXPECT_EQ(host.Targets(), (std::vector<std::string>{"/datasets?d=20"}));
    EXPECT_TRUE(Logged("Failed to download Game Data. HTTP error 503"));  // reached, but answered badly
    EXPECT_EQ(MainController::connectionTimeout, 7);
    EXPECT_EQ(BookIds(), (std::vector<std::string>{"builtInBook1", "builtInBook2"}));
    // Fatal, because the collections are dereferenced next.
    ASSERT_TRUE(GameController::notices && GameController::positions && GameController::tasksToday);
    EXPECT_EQ(GameController::notices->collection.size(), 1u);
    EXPECT_EQ(GameController::ContentSummary().size(), GameController::ContentDatasets().size());
    EXPECT_TRUE(menuEnabled);
    EXPECT_EQ(maskStates, (std::vector<bool>{true, false}));
}

TEST_F(DataStoreTest, WithoutANetworkTheBuiltInConfigurationAndContentServe) {
    RunInitGameData();  // the fixture's built-in host is a closed port
    EXPECT_EQ(GameController::config->host(), "http://127.0.0.1:1/");
    EXPECT_EQ(BookIds(), (std::vector<std::string>{"builtInBook1", "builtInBook2"}));
    EXPECT_EQ(controller.nDataset, 0);
    // Offline is ordinary: one line naming the host and the content in use, and no error.
    auto lines = engine::Log::Recent();
    EXPECT_TRUE(std::none_of(lines.begin(), lines.end(),
                             [](const auto& l) { return l.level == engine::Log::Level::Error; }));
    EXPECT_EQ(
        std::count_if(lines.begin(), lines.end(),
                      [](const auto& l) {
                          // The reason between the brackets depends on the network error, so only
                          // the two ends are compared. The count of 1 also rules out a second such
                          // line.
                          return l.text.starts_with("Content host http://127.0.0.1:1/ not reachable (") &&
                                 l.text.ends_with("): playing offline with the built-in content.");
                      }),
        1);

    // With content downloaded earlier the line says so.
    engine::Log::ClearRecent();
    // One cached dataset and a stored version 23 should give the "1 of 22" wording in the second
    // run, which still finds no host.
    prefs->SetString("gamedata_books", R"([{"id":"downloaded"}])");
    prefs->SetInt("gamedata_version", 23);
    RunInitGameData();
    const auto again = engine::Log::Recent();
    EXPECT_TRUE(std::any_of(again.begin(), again.end(), [](const auto& l) {
        return l.text.ends_with(
            "playing offline with content version 23 (1 of 22 datasets downloaded earlier, "
            "the rest built in).");
    }));
}

TEST_F(DataStoreTest, AddressesGivenToTheProcessWinOverADownloadedConfiguration) {
    ContentHost configured, given;
    // Both hosts announce the same change, so the recorded targets and the book's id show which of
    // them was used.
    configured.List(20, R"({"datasets":["books"],"version":21})");
    given.List(20, R"({"datasets":["books"],"version":21})");
    given.Dataset("books", R"([{"id":"fromTheGivenHost"}])");
    prefs->SetString("gamedata_config",
                     R"({"host":")" + configured.BaseUrl() + R"(", "wsUrl":"http://configured/"})");
    StoreVersion(20);
    GameController::hostOverride = given.BaseUrl();
    GameController::wsUrlOverride = "http://given:9/";

    RunInitGameData();
    // The overrides are static. They are cleared straight after the run, before the checks, so a
    // failing expectation cannot leave them set for later tests.
    GameController::hostOverride.clear();
    GameController::wsUrlOverride.clear();

    EXPECT_TRUE(configured.Targets().empty());
    EXPECT_EQ(given.Targets(), (std::vector<std::string>{"/datasets?d=20", "/data/books"}));
    EXPECT_EQ(GameController::config->host(), given.BaseUrl());
    EXPECT_EQ(GameController::config->wsUrl(), "http://given:9/");
    EXPECT_EQ(BookIds(), (std::vector<std::string>{"fromTheGivenHost"}));
    // The stored configuration stays what was downloaded.
    EXPECT_NE(prefs->GetString("gamedata_config").find(configured.BaseUrl()), std::string::npos);
}

TEST_F(DataStoreTest, AConfiguredTimeOutThatIsNotAPositiveNumberKeepsTheOneInForce) {
    // No time-out at all would let an unanswered request hold start-up for ever.
    const char* timeouts[] = {R"("connectionTimeout":"0")", R"("connectionTimeout":"-3")",
                              R"("connectionTimeout":"soon")", R"("other":"1")"};
    for (const char* timeout : timeouts) {
        engine::Log::ClearRecent();
        prefs->SetString("gamedata_config",
                         std::string(R"({"host":"http://127.0.0.1:1/", )") + timeout + "}");
        StoreVersion(20);
        // Reset in every round, as is the log above, so that a round cannot pass on what the
        // previous one left.
        MainController::connectionTimeout = 5;
        RunInitGameData();
        EXPECT_EQ(MainController::connectionTimeout, 5) << timeout;
        EXPECT_TRUE(LoggedStartingWith("Config: connectionTimeout must be a positive number of seconds"))
            << timeout;
    }
}

TEST_F(DataStoreTest, AFailedMiddleDatasetKeepsTheVersionAndTheOthersAreUsedAtOnce) {
    ContentHost host;
    host.List(20, R"({"datasets":["books","notices","styles"],"version":25})");
    host.Dataset("books", R"([{"id":"newBook"}])");
    // The failure sits in the middle to show that the dataset after it is still requested.
    host.Answer("/data/notices", {500, ""});
    host.Dataset("styles", R"([{"id":"s1"},{"id":"s2"}])");
    UseHost(host.BaseUrl());
    StoreVersion(20);
    controller.loading.progressText = "載入中";
    std::vector<std::string> progress;
    // Five changes are expected: the mask appearing, one after each of the three datasets, and the
    // mask going. The numbers are successes over listed datasets, so the failed notices repeat
    // (1/3) and the styles then make it (2/3).
    controller.loading.changed = [&] { progress.push_back(controller.loading.progressText); };

    RunInitGameData();

    EXPECT_EQ(host.Targets(),
              (std::vector<std::string>{"/datasets?d=20", "/data/books", "/data/notices", "/data/styles"}));
    EXPECT_EQ(controller.nDataset, 3);
    EXPECT_EQ(controller.nDatasetSuccessDownload, 2);
    EXPECT_EQ(controller.loading.progressText, "載入中(2/3)");
    EXPECT_EQ(progress, (std::vector<std::string>{"載入中", "載入中(1/3)", "載入中(1/3)", "載入中(2/3)",
                                                  "載入中(2/3)"}));
    EXPECT_TRUE(Logged("Dataset: books downloaded successfully."));
    EXPECT_TRUE(Logged("Failed to download Dataset: notices. HTTP error 500"));
    // With one dataset missing the old version stays, so the next start asks for the same changes.
    // The two that arrived are stored and used all the same.
    EXPECT_EQ(prefs->GetInt("gamedata_version"), 20);
    EXPECT_EQ(BookIds(), (std::vector<std::string>{"newBook"}));
    EXPECT_EQ(GameController::styles->collection.size(), 2u);
    EXPECT_EQ(GameController::notices->collection.size(), 1u);  // built-in

    // The next start asks for the same changes again; now all arrive.
    host.Dataset("notices", R"([{"id":"n1"},{"id":"n2"},{"id":"n3"}])");
    // The same controller runs again. The host's list has not changed, and with three of three
    // stored the version moves to 25.
    RunInitGameData();
    EXPECT_EQ(controller.nDatasetSuccessDownload, 3);
    EXPECT_EQ(prefs->GetInt("gamedata_version"), 25);
    EXPECT_EQ(GameController::notices->collection.size(), 3u);
}

TEST_F(DataStoreTest, AnEmptyOrUnusableListDownloadsNothingAndKeepsTheVersion) {
    // An empty list, no list, a text in place of a list, an array as the root, and a text that
    // breaks off. None of them may lead to a dataset request or take over the version, even where
    // one is given.
    const char* lists[] = {R"({"datasets":[],"version":30})", R"({"version":30})", R"({"datasets":"books"})",
                           R"([])", R"({"datasets":[)"};
    for (const char* list : lists) {
        ContentHost host;
        host.List(20, list);
        UseHost(host.BaseUrl());
        StoreVersion(20);
        RunInitGameData();
        EXPECT_EQ(host.Targets(), (std::vector<std::string>{"/datasets?d=20"})) << list;
        EXPECT_EQ(controller.nDataset, 0) << list;
        EXPECT_EQ(prefs->GetInt("gamedata_version"), 20) << list;
    }
    EXPECT_TRUE(LoggedStartingWith("Dataset list: 1:14: "));
}

TEST_F(DataStoreTest, Version19DropsEveryContentCacheButNotTheProfile) {
    ContentHost host;
    host.List(20, R"({"datasets":[],"version":20})");
    // One below the base version 20, which triggers the reset. The request then asks for changes
    // since 20, not since 19.
    StoreVersion(19);
    prefs->SetString("gamedata_profile", R"({"id":"p1"})");
    prefs->SetString("gamedata_books", R"([{"id":"stale"}])");
    prefs->SetString("gamedata_workPositions", "[]");
    prefs->SetString("gamedata_extras", "[]");
    UseHost(host.BaseUrl());

    RunInitGameData();

    EXPECT_TRUE(Logged("Game Data has been reset."));
    EXPECT_EQ(prefs->GetInt("gamedata_version"), 20);
    // Goes through every content dataset, so a cache that the reset missed would show up, whatever
    // its name.
    for (const auto& name : GameController::ContentDatasets())
        EXPECT_FALSE(prefs->HasKey("gamedata_" + name));
    // The cached configuration is dropped from the store as well, although this run had already
    // taken its host from it.
    EXPECT_FALSE(prefs->HasKey("gamedata_config"));
    EXPECT_EQ(prefs->GetString("gamedata_profile"), R"({"id":"p1"})");
    EXPECT_TRUE(prefs->HasKey("gamedata_extras"));  // not a content dataset
    EXPECT_EQ(BookIds(), (std::vector<std::string>{"builtInBook1", "builtInBook2"}));
    // The configuration cached before the reset still served this run.
    EXPECT_EQ(host.Targets(), (std::vector<std::string>{"/datasets?d=20"}));
}

TEST_F(DataStoreTest, ABodyThatDoesNotDecodeLeavesTheCachedCopy) {
    // The three bodies fail at successive stages: decoding Base64, checking UTF-8, parsing JSON.
    // In "not base64!" the '!' is at offset 10, and the space at offset 3 draws no complaint. In
    // the second, eight bytes of JSON precede the \xff, hence offset 8. The third decodes to valid
    // text that is cut short.
    struct Case {
        std::string body;
        std::string log;
    } cases[] = {
        {"not base64!", "Dataset: books not stored: Invalid base64 character '!' at offset 10."},
        {EncodeBase64("[{\"id\":\"\xff\"}]"), "Dataset: books not stored: Invalid UTF-8 at byte offset 8."},
        {EncodeBase64(R"([{"id":)"), "Dataset: books not stored: the decoded text is not valid JSON (1:"},
    };
    for (const auto& c : cases) {
        engine::Log::ClearRecent();
        ContentHost host;
        host.List(20, R"({"datasets":["books"],"version":21})");
        host.Answer("/data/books", {200, c.body});
        UseHost(host.BaseUrl());
        StoreVersion(20);
        prefs->SetString("gamedata_books", R"([{"id":"cached"}])");

        RunInitGameData();

        EXPECT_TRUE(LoggedStartingWith(c.log)) << c.log;
        // The download itself answered 200, but a dataset counts as a success only once it is
        // stored. The version therefore stays at 20.
        EXPECT_EQ(controller.nDatasetSuccessDownload, 0);
        EXPECT_EQ(prefs->GetString("gamedata_books"), R"([{"id":"cached"}])");
        EXPECT_EQ(prefs->GetInt("gamedata_version"), 20);
        EXPECT_EQ(BookIds(), (std::vector<std::string>{"cached"}));
    }
}

TEST_F(DataStoreTest, HostNamesThatWouldPickAForeignKeyAreRefused) {
    ContentHost host;
    // Seven entries: two whose keys hold something other than a dataset, one with path characters,
    // an empty name, one with a dot, an object in place of a name, and one acceptable name.
    host.List(20,
              R"({"datasets":["profile","version","../books","", "a.b", {"x":"1"}, "extras"],"version":21})");
    host.Dataset("extras", R"({"unused":"1"})");
    UseHost(host.BaseUrl());
    StoreVersion(20);
    prefs->SetString("gamedata_profile", "account");

    RunInitGameData();

    // Refused names are dropped before a request is made, so only "extras" reaches the host.
    EXPECT_EQ(host.Targets(), (std::vector<std::string>{"/datasets?d=20", "/data/extras"}));
    EXPECT_TRUE(Logged(R"(Dataset: "profile" refused: "gamedata_profile" is not a dataset's key.)"));
    EXPECT_TRUE(Logged(R"(Dataset: "version" refused: "gamedata_version" is not a dataset's key.)"));
    EXPECT_TRUE(
        Logged(R"(Dataset: "../books" refused: a dataset name may hold only letters, digits and _.)"));
    EXPECT_TRUE(Logged(R"(Dataset: "" refused: an empty dataset name.)"));
    EXPECT_EQ(prefs->GetString("gamedata_profile"), "account");
    EXPECT_EQ(prefs->GetInt("gamedata_version"), 20);
    // The total counts refused entries too. With 1 success out of 7 the version stays at 20.
    EXPECT_EQ(controller.nDataset, 7);
    EXPECT_EQ(controller.nDatasetSuccessDownload, 1);
    // An unknown name is still stored, as the host asked.
    EXPECT_EQ(prefs->GetString("gamedata_extras"), R"({"unused":"1"})");
}

TEST_F(DataStoreTest, ACachedDatasetThatNoLongerParsesFallsBackToTheBuiltInCopy) {
    StoreVersion(20);
    // The text ends inside a string. No host is configured here, so the run uses the built-in
    // address, and the collection can come from the cached or the built-in copy only.
    prefs->SetString("gamedata_books", R"([{"id":"cut)");
    RunInitGameData();
    EXPECT_EQ(BookIds(), (std::vector<std::string>{"builtInBook1", "builtInBook2"}));
    EXPECT_TRUE(LoggedStartingWith("Dataset books: cached copy does not parse (1:"));
}

// The app parses the content on a worker before InitGameData; the build must come out as a direct load
// would, and a download's rebuild must read what was downloaded, not the preloaded copy.
TEST_F(DataStoreTest, PreloadedContentBuildsAsTheDirectLoadWould) {
    // Every row gives what is in the store before the preload, what the host offers after it, the
    // books expected in the end, and the start of a log line to look for, or nullptr for none.
    struct Case {
        const char* name;
        int version;
        const char* cachedBooks;      // nullptr: none cached
        const char* downloadedBooks;  // nullptr: the host lists nothing
        std::vector<std::string> books;
        const char* logged;
    };
    const std::vector<Case> cases{
        {"a cached copy", 20, R"([{"id":"cachedBook"}])", nullptr, {"cachedBook"}, nullptr},
        {"nothing cached", 20, nullptr, nullptr, {"builtInBook1", "builtInBook2"}, nullptr},
        {"an older version's cache",
         19,
         R"([{"id":"stale"}])",
         nullptr,
         {"builtInBook1", "builtInBook2"},
         "Game Data has been reset."},
        {"a cached copy that does not parse",
         20,
         R"([{"id":"cut)",
         nullptr,
         {"builtInBook1", "builtInBook2"},
         "Dataset books: cached copy does not parse (1:"},
        {"a download after the preload",
         20,
         R"([{"id":"cachedBook"}])",
         R"([{"id":"newBook"}])",
         {"newBook"},
         "Dataset: books downloaded successfully."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        engine::Log::ClearRecent();
        // A new store per row keeps cached copies from leaking into the next. The member is
        // replaced along with the current store, because UseHost and StoreVersion write through
        // the member.
        prefs = std::make_shared<PreferenceStore>();
        PreferenceStore::SetCurrent(prefs);
        ContentHost host;
        if (c.downloadedBooks) {
            host.List(20, R"({"datasets":["books"],"version":21})");
            host.Dataset("books", c.downloadedBooks);
        } else {
            host.List(20, R"({"datasets":[],"version":20})");
        }
        UseHost(host.BaseUrl());
        StoreVersion(c.version);
        if (c.cachedBooks) prefs->SetString("gamedata_books", c.cachedBooks);

        // Comes after the keys are written, so the preload can see the cached copy, and before the
        // run that may reset or replace it. In the version 19 row the stale copy must not survive
        // through the preload.
        GameController::PreloadContent();
        // Without this check the row would pass on a plain direct load and prove nothing about the
        // preload.
        ASSERT_NE(Tamarind::Data::ContentPreload::Current(), nullptr);
        RunInitGameData();

        EXPECT_EQ(BookIds(), c.books);
        EXPECT_EQ(GameController::ContentSummary().size(), GameController::ContentDatasets().size());
        EXPECT_EQ(GameController::notices->collection.size(), 1u);  // built-in, preloaded too
        if (c.logged) {
            EXPECT_TRUE(LoggedStartingWith(c.logged));
        }
        EXPECT_EQ(Tamarind::Data::ContentPreload::Current(), nullptr);  // the first build used it up
    }
}

}  // namespace

namespace {

// Several stored copies are handed to the preload's worker one by one while built-in ones parse:
// each dataset must come out with its own text.
TEST_F(DataStoreTest, PreloadedStoredAndBuiltInDatasetsEachKeepTheirOwnText) {
    StoreVersion(20);
    prefs->SetString("gamedata_notices", R"([{"id":"n1","text":"一"},{"id":"n2","text":"二"}])");
    prefs->SetString("gamedata_books", R"([{"id":"cachedBook"}])");
    prefs->SetString("gamedata_titles", R"([{"id":"cut)");  // falls back to the built-in copy
    // A direct build made before the preload gives the number of built-in titles, so the
    // expectation below does not depend on a count written here.
    const size_t builtInTitles = [] {
        GameController::BuildCollections();
        return GameController::titles->collection.size();
    }();

    GameController::PreloadContent();
    RunInitGameData();

    EXPECT_EQ(BookIds(), (std::vector<std::string>{"cachedBook"}));
    // Two cached notices against the single built-in one, so the size alone tells which copy was
    // used.
    EXPECT_EQ(GameController::notices->collection.size(), 2u);
    EXPECT_EQ(GameController::titles->collection.size(), builtInTitles);
    EXPECT_TRUE(LoggedStartingWith("Dataset titles: cached copy does not parse (1:"));
    EXPECT_EQ(GameController::ContentSummary().size(), GameController::ContentDatasets().size());
}

}  // namespace

namespace {

// The app starts the preload before the store is open, so its worker may parse a dataset's built-in
// copy before it knows of a cached one: the cached copy handed over later wins, unless the reset of an
// older version's caches dropped it first.
TEST_F(DataStoreTest, APreloadStartedBeforeTheStoreOpensTakesTheCachedCopiesHandedToItLater) {
    // The same steps with two versions: 20 keeps the cached book, while 19 is older than the base
    // version, so the cache is reset and the built-in books serve.
    struct Case {
        int version;
        std::vector<std::string> books;
    };
    for (const auto& c : std::vector<Case>{{20, {"cachedBook"}}, {19, {"builtInBook1", "builtInBook2"}}}) {
        SCOPED_TRACE(c.version);
        prefs = std::make_shared<PreferenceStore>();
        PreferenceStore::SetCurrent(prefs);
        // Started while the new store is still empty, so the worker has no cached copy to work
        // from yet.
        GameController::StartContentPreload();
        StoreVersion(c.version);
        prefs->SetString("gamedata_books", R"([{"id":"cachedBook"}])");
        // Hands over the book cached just above. It has to come after the SetString call and
        // before the run that builds the collections.
        GameController::PreloadContent();
        RunInitGameData();
        EXPECT_EQ(BookIds(), c.books);
        EXPECT_EQ(GameController::ContentSummary().size(), GameController::ContentDatasets().size());
    }
}

}  // namespace

namespace {

// A downloaded incidents dataset of over a megabyte, its records in Chinese, with strings that hold
// brackets and escapes; `fault` replaces the last record's text when given.
std::string LargeIncidents(const std::string& fault = {}) {
    std::string text = "[";
    // The limit is 1,100,000 bytes, not characters: size() counts bytes, and each Chinese
    // character takes three in UTF-8.
    for (int i = 0; text.size() < 1100 * 1000; ++i) {
        // One record per line, so the line number in a parse error identifies the record.
        if (i) text += ",\n";
        // The name holds brackets and escaped quotes, and the option's text ends in an escaped
        // backslash right before its closing quote. A scan that counted brackets or quotes without
        // following strings and escapes would find the wrong end of a record.
        text +=
            R"({"id":"incident)" + std::to_string(i) + R"(","name":"第)" + std::to_string(i) +
            R"(次：{[\"中環\"]}","weight":")" + std::to_string(i % 90) +
            R"(","options":[{"text":"一起吃飯\\","operations":[{"type":"add","key":"cash","value":"-120"}]}]})";
    }
    // The fault goes in as a further record on a line of its own, after the valid ones.
    if (!fault.empty()) text += ",\n" + fault;
    return text + "]";
}

// At start a large cached copy is only checked: the collection holds every record, nothing of them is
// built before the game reads it, and what it then reads is the downloaded text's.
TEST_F(DataStoreTest, ALargeCachedDatasetBuildsItsRecordsWhenFirstRead) {
    StoreVersion(20);
    const std::string text = LargeIncidents();
    prefs->SetString("gamedata_incidents", text);
    // A full parse of the same text serves as the reference for the record count and the contents.
    const auto whole = engine::json::Parse(text);
    ASSERT_TRUE(whole);

    GameController::PreloadContent();
    RunInitGameData();
    const auto& incidents = *GameController::incidents;
    // Taken before the unbuilt records are counted, so the check below also shows that making the
    // summary builds none of them.
    const auto summary = GameController::ContentSummary();
    ASSERT_EQ(incidents.collection.size(), whole->Count());
    const auto& root = incidents.jsonNode;
    // No record has been built yet, and the root still holds the text they will be built from.
    EXPECT_EQ(root->UnbuiltElements(), whole->Count());
    EXPECT_GE(root->HeldTextBytes(), text.size());

    // Ids count from 0, so the last one is the number of records minus 1.
    const std::string lastId = "incident" + std::to_string(whole->Count() - 1);
    EXPECT_EQ(incidents.collection.back().Get<std::string>("name"),
              whole->At(static_cast<long long>(whole->Count()) - 1)->Get("name")->Value());
    // Reading a field of the last record built that record alone; the others are still text.
    EXPECT_EQ(root->UnbuiltElements(), whole->Count() - 1);
    ASSERT_NE(GameController::incidents->GetById(lastId), nullptr);
    // Writing out the whole tree needs every record. Afterwards none is left unbuilt, and the held
    // text, no longer needed, has been released.
    EXPECT_EQ(root->ToString(), whole->ToString());
    EXPECT_EQ(root->UnbuiltElements(), 0u);
    EXPECT_EQ(root->HeldTextBytes(), 0u);
}

// A large cached copy that is not valid JSON deep inside is refused at start, the log saying where,
// and the built-in copy serves.
TEST_F(DataStoreTest, ALargeCachedDatasetThatDoesNotParseIsRefusedAtStart) {
    StoreVersion(20);
    // The name lacks its closing quote, so the string swallows the record's brace and the final
    // bracket. The fault sits on the last line, behind more than a megabyte of valid records.
    const std::string text = LargeIncidents(R"({"id":"last","name":"cut})");
    prefs->SetString("gamedata_incidents", text);
    const size_t lines = static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) + 1;

    GameController::PreloadContent();
    RunInitGameData();
    EXPECT_TRUE(GameController::incidents->collection.empty());  // the built-in copy: []
    EXPECT_TRUE(
        LoggedStartingWith("Dataset incidents: cached copy does not parse (" + std::to_string(lines) + ":"));
    // The refused text must not be kept in memory once the built-in copy has taken its place.
    EXPECT_EQ(GameController::incidents->jsonNode->HeldTextBytes(), 0u);
}

}  // namespace
