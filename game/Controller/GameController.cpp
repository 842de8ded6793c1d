/*
 * Loads the game's content at start-up and keeps it current. `InitGameData` reads the
 * configuration, drops outdated caches, builds the shared collections from what is at hand,
 * downloads the datasets the host lists and builds again if any arrived. Downloads reach the
 * collections through the preference store: `DownloadDataset` writes a checked text under its
 * cache key and `BuildCollections` makes new collections from it. The stored version number
 * decides both what the host is asked for and whether the caches are still valid.
 */
#include "game/Controller/GameController.h"

#include <fmt/format.h>

#include "engine/http/Fetch.h"
#include "engine/json/JsonNode.h"
#include "engine/json/JsonParser.h"
#include "engine/log/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/text/Base64.h"
#include "engine/text/Utf8.h"
#include "game/Controller/MainController.h"
#include "game/Data/ContentPreload.h"
#include "game/Data/ContentSet.h"
#include "game/Data/RuleDataError.h"
#include "game/Data/ServerRequests.h"
#include "game/Helper/DayScreen.h"
#include "game/Helper/FieldHelper.h"
#include "game/Helper/PopupIncidentHelper.h"
#include "game/Helper/PopupTriggerIncidentHelper.h"

namespace Tamarind::Controller {

using Data::ServerRequests;
using engine::Log;
using engine::Task;

namespace {

// Shares its prefix with the keys of `CacheKey`, which is why `RefusalOf` turns down a dataset
// called "version".
constexpr const char* kVersionKey = "gamedata_version";
// Built-in content counts as this version; older caches are dropped.
constexpr int kBuiltInContentVersion = 20;
// Counted in bytes, before quoting; a longer name ends in "…".
constexpr size_t kMaxLoggedNameLength = 64;

std::string CacheKey(std::string_view dataset) {
    return "gamedata_" + std::string(dataset);
}

// A host-chosen name, quoted and cut short so that a log line stays one readable line.
std::string Quoted(std::string_view name) {
    std::string out;
    const bool cut = name.size() > kMaxLoggedNameLength;
    engine::json::AppendQuoted(out, cut ? name.substr(0, kMaxLoggedNameLength) : name);
    if (cut) out += "…";
    return out;
}

// Plain ASCII ranges, so the result does not depend on the locale.
bool IsNameCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_';
}

engine::PreferenceStore& Prefs() {
    return engine::PreferenceStore::Current();
}

}  // namespace

const std::vector<std::string>& GameController::ContentDatasets() {
    return Data::ContentSet::ContentDatasets();
}

// An empty result means the name is accepted. The name comes from the host and becomes part of a
// preference key: "profile" would give "gamedata_profile" and overwrite the account profile.
std::string GameController::RefusalOf(std::string_view datasetName) {
    if (datasetName.empty()) return "an empty dataset name";
    for (char c : datasetName)
        if (!IsNameCharacter(c)) return "a dataset name may hold only letters, digits and _";
    // The client writes these keys itself: the account profile and the content version.
    if (datasetName == "profile" || datasetName == "version")
        return "\"" + CacheKey(datasetName) + "\" is not a dataset's key";
    return {};
}

// The runtime is held weakly, so one that is already gone is skipped and not kept alive by this
// controller.
GameController::~GameController() {
    if (auto runtime = runtime_.lock()) runtime->StopAll(this);
}

// A second call stops the earlier run first, on the runtime that run was started on, which may
// differ from the current one. Otherwise two runs would share the counters and the loading state.
engine::TaskId GameController::StartInitGameData() {
    auto runtime = engine::Runtime::CurrentShared();
    if (auto previous = runtime_.lock()) previous->Stop(initTask_);
    runtime_ = runtime;
    initTask_ = runtime->Start(this, InitGameData());
    return initTask_;
}

void GameController::ShowLoading(bool visible) {
    loading.maskVisible = visible;
    if (loading.changed) loading.changed();
}

void GameController::SetProgressText(std::string text) {
    loading.progressText = std::move(text);
    if (loading.changed) loading.changed();
}

// A missing version reads as 0 and so counts as outdated. Afterwards the stored version is the
// built-in one, so a repeated call returns at once; `PreloadContent` and `InitGameData` can both
// call it.
void GameController::DropOutdatedCaches() {
    auto& prefs = Prefs();
    if (prefs.GetInt(kVersionKey, 0) >= kBuiltInContentVersion) return;
    // A first start has nothing to reset; only an older version's caches are news.
    const bool older = prefs.HasKey(kVersionKey);
    // The configuration's cache has its own line beside the dataset list. The version is written
    // after the deletions, so the number does not go up before the old texts are gone.
    for (const auto& name : ContentDatasets()) prefs.DeleteKey(CacheKey(name));
    prefs.DeleteKey(CacheKey("config"));
    prefs.SetInt(kVersionKey, kBuiltInContentVersion);
    prefs.Flush();
    if (older) Log::Info("Game Data has been reset.");
}

void GameController::StartContentPreload() {
    Data::ContentPreload::SetCurrent(std::make_unique<Data::ContentPreload>(ContentDatasets()));
}

// Outdated caches are dropped before `ReadStored`, so the preload does not pick up texts that are
// about to be deleted. A preload started earlier is reused.
void GameController::PreloadContent() {
    if (!Data::ContentPreload::Current()) StartContentPreload();
    DropOutdatedCaches();
    Data::ContentPreload::Current()->ReadStored();
}

// Runs as a task under `StartInitGameData`. The mask stays up and `dataLoaded` false until the
// last build is done, so a caller can rely on `dataLoaded` to know that the collections will not
// be replaced by this run.
Task<> GameController::InitGameData() {
    dataLoaded = false;
    ShowLoading(true);

    // The configuration in force is the one cached before this run's download.
    config = std::make_shared<Data::Config>("config");
    // Applied anew in each run, because `config` has just been replaced by a fresh object.
    if (!hostOverride.empty()) config->Set("host", hostOverride);
    if (!wsUrlOverride.empty()) config->Set("wsUrl", wsUrlOverride);
    // A value of 0 or less is not taken over; the time-out in force stays.
    if (const int timeout = config->connectionTimeout(); timeout > 0) {
        MainController::connectionTimeout = timeout;
    } else {
        // No time-out would let an unanswered request hold start-up for ever.
        Log::Error("Config: connectionTimeout must be a positive number of seconds; keeping {}",
                   MainController::connectionTimeout);
    }

    DropOutdatedCaches();

    // The collections are built from what is here while the network is asked
    // (HTTP's library loads meanwhile); what the host changed is rebuilt after.
    BuildCollections();
    co_await DownloadGameData();
    // One stored dataset is enough for a rebuild. With none, the collections built above are still
    // up to date.
    if (nDatasetSuccessDownload > 0) BuildCollections();
    dataLoaded = true;
    // The menu is enabled while the mask still covers it.
    if (enableMainMenu) enableMainMenu();
    ShowLoading(false);
}

// Returning early leaves the success counter at 0, so `InitGameData` keeps the collections it has
// already built.
Task<> GameController::DownloadGameData() {
    // Reset here because a later run would otherwise add to the counts of the one before.
    nDataset = 0;
    nDatasetSuccessDownload = 0;

    const engine::HttpResponse answer =
        co_await engine::Fetch(ServerRequests::DatasetList(Prefs().GetInt(kVersionKey, 0)));
    if (!answer.Succeeded()) {
        // No answer at all is ordinary offline play; a host that answered badly is a fault to report.
        if (answer.status == 0)
            Log::Info("Content host {} not reachable ({}): playing offline with {}.",
                      config ? config->host() : "", answer.error, ContentInUse());
        else
            Log::Error("Failed to download Game Data. " + answer.error);
        co_return;
    }
    engine::json::ParseError error;
    const auto list = engine::json::Parse(answer.body, &error);
    if (!list) {
        Log::Error("Dataset list: {}", error.ToString());
        co_return;
    }
    const auto names = list->Get("datasets");
    // An answer without "datasets" counts as an empty list: nothing is downloaded and the stored
    // version stays.
    nDataset = names ? static_cast<int>(names->Count()) : 0;

    // The text without counts is kept aside, so each update replaces the last one: "Loading(1/5)"
    // becomes "Loading(2/5)", not "Loading(1/5)(2/5)".
    const std::string progress = loading.progressText;
    if (names) {
        for (const auto& name : names->Children()) {
            // Datasets are fetched one after another. One that fails is logged and leaves the
            // counter as it is, and the loop goes on to the next.
            co_await DownloadDataset(name->Value());
            SetProgressText(fmt::format("{}({}/{})", progress, nDatasetSuccessDownload, nDataset));
        }
    }

    // The version moves on only when the whole list arrived. With 4 of 5 stored, the old number
    // stays and is what the next start sends to the host.
    if (nDataset > 0 && nDatasetSuccessDownload == nDataset) {
        int version = 0;
        const auto versionNode = list->Get("version");
        // A missing or unreadable version is stored as 0, which is below the built-in version, so
        // the next `DropOutdatedCaches` clears the caches.
        if (!versionNode || !Data::ParseIntText(versionNode->Value(), version)) version = 0;
        Prefs().SetInt(kVersionKey, version);
        Prefs().Flush();
    }
}

// The name is taken by value so that the coroutine has its own copy while it waits for the answer.
// Any failure returns before the store, which leaves an earlier cached copy in place.
Task<> GameController::DownloadDataset(std::string dataset) {
    if (const std::string refusal = RefusalOf(dataset); !refusal.empty()) {
        Log::Error("Dataset: {} refused: {}.", Quoted(dataset), refusal);
        co_return;
    }
    const engine::HttpResponse answer = co_await engine::Fetch(ServerRequests::Dataset(dataset));
    if (!answer.Succeeded()) {
        Log::Error("Failed to download Dataset: " + dataset + ". " + answer.error);
        co_return;
    }
    std::string error;
    // The body is Base64 around UTF-8 JSON, checked from the outside in; `error` holds the reason
    // of whichever of the first two checks failed.
    const auto text = engine::text::DecodeBase64(answer.body, &error);
    if (!text || !engine::text::IsValidUtf8(*text, &error)) {
        Log::Error("Dataset: {} not stored: {}.", dataset, error);
        co_return;
    }
    // Storing text that does not parse would replace a good cached copy with one
    // that the next start cannot use.
    engine::json::ParseError parseError;
    if (!engine::json::Check(*text, &parseError)) {
        Log::Error("Dataset: {} not stored: the decoded text is not valid JSON ({}).", dataset,
                   parseError.ToString());
        co_return;
    }
    Prefs().SetString(CacheKey(dataset), *text);
    Prefs().Flush();
    Log::Info("Dataset: " + dataset + " downloaded successfully.");
    // Counted after the flush, so the counter stands for datasets that have been handed to the
    // store.
    ++nDatasetSuccessDownload;
}

// Puts new objects into the shared pointers. Code that still holds a pointer to an earlier
// collection keeps that one alive, with the old content, until it lets go.
void GameController::BuildCollections() {
    // New content may carry new faults: report each of them again.
    Data::RuleDataError::ForgetReported();
    books = std::make_shared<Data::BookCollection>("books");
    challenges = std::make_shared<Data::ChallengeCollection>("challenges");
    chapters = std::make_shared<Data::ChapterCollection>("chapters");
    characters = std::make_shared<Data::CharacterCollection>("characters");
    contests = std::make_shared<Data::ContestCollection>("contests");
    districts = std::make_shared<Data::DistrictCollection>("districts");
    endings = std::make_shared<Data::EndingCollection>("endings");
    entertainments = std::make_shared<Data::EntertainmentCollection>("entertainments");
    episodes = std::make_shared<Data::EpisodeCollection>("episodes");
    equipments = std::make_shared<Data::EquipmentCollection>("equipments");
    foundations = std::make_shared<Data::FoundationCollection>("foundations");
    assessmentIncidents = std::make_shared<Data::IncidentCollection>("incidents_assessment");
    challengeIncidents = std::make_shared<Data::IncidentCollection>("incidents_challenge");
    stories = std::make_shared<Data::IncidentCollection>("incidents_field");
    incidents = std::make_shared<Data::IncidentCollection>("incidents");
    notices = std::make_shared<Data::NoticeCollection>("notices");
    npcs = std::make_shared<Data::NpcCollection>("npcs");
    spells = std::make_shared<Data::SpellCollection>("spells");
    styles = std::make_shared<Data::StyleCollection>("styles");
    tasks = std::make_shared<Data::TaskCollection>("tasks");
    titles = std::make_shared<Data::TitleCollection>("titles");
    positions = std::make_shared<Data::WorkPositionCollection>("workPositions");
    // Created once and kept by later builds, so a rebuild after a download does not empty it. It
    // is built without a dataset name, unlike the collections above.
    if (!tasksToday) tasksToday = std::make_shared<Data::TaskCollection>();
    // A preload serves the first build only: later ones read what a download stored.
    Data::ContentPreload::SetCurrent(nullptr);
}

// Words for the log, chosen by how many datasets have a cached copy: none, the full list, or a
// part. With version 21 and 5 of 20 cached it reads "content version 21 (5 of 20 datasets
// downloaded earlier, the rest built in)".
std::string GameController::ContentInUse() {
    size_t cached = 0;
    for (const auto& name : ContentDatasets())
        if (Prefs().HasKey(CacheKey(name))) ++cached;
    if (cached == 0) return "the built-in content";
    if (cached == ContentDatasets().size())
        return fmt::format("content version {}, downloaded earlier", Prefs().GetInt(kVersionKey, 0));
    return fmt::format("content version {} ({} of {} datasets downloaded earlier, the rest built in)",
                       Prefs().GetInt(kVersionKey, 0), cached, ContentDatasets().size());
}

std::vector<GameController::DatasetSummary> GameController::ContentSummary() {
    std::vector<DatasetSummary> out;
    // Generic because the collections are of different types. One that has not been built is left
    // out, so the summary is empty before the first build.
    auto add = [&out](const auto& collection) {
        if (collection) out.push_back({collection->dataset, collection->collection.size()});
    };
    add(books);
    add(challenges);
    add(chapters);
    add(characters);
    add(contests);
    add(districts);
    add(endings);
    add(entertainments);
    add(episodes);
    add(equipments);
    add(foundations);
    add(assessmentIncidents);
    add(challengeIncidents);
    add(stories);
    add(incidents);
    add(notices);
    add(npcs);
    add(spells);
    add(styles);
    add(tasks);
    add(titles);
    add(positions);
    return out;
}

}  // namespace Tamarind::Controller
