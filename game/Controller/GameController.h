#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/Runtime.h"
#include "engine/runtime/Task.h"
#include "game/Data/BookCollection.h"
#include "game/Data/ChallengeCollection.h"
#include "game/Data/ChapterCollection.h"
#include "game/Data/CharacterCollection.h"
#include "game/Data/Config.h"
#include "game/Data/ContestCollection.h"
#include "game/Data/DistrictCollection.h"
#include "game/Data/EndingCollection.h"
#include "game/Data/EntertainmentCollection.h"
#include "game/Data/EpisodeCollection.h"
#include "game/Data/EquipmentCollection.h"
#include "game/Data/FoundationCollection.h"
#include "game/Data/IncidentCollection.h"
#include "game/Data/NoticeCollection.h"
#include "game/Data/NpcCollection.h"
#include "game/Data/SpellCollection.h"
#include "game/Data/StyleCollection.h"
#include "game/Data/TaskCollection.h"
#include "game/Data/TitleCollection.h"
#include "game/Data/WorkPositionCollection.h"

namespace Tamarind::Controller {

// The day-cycle controller. For now it owns the content: it loads the
// configuration and the datasets (cached copy, else built-in), downloads the
// datasets the content host lists as changed, and builds the process-wide
// collections every other part reads.
class GameController {
public:
    GameController() = default;
    // Ends this controller's tasks: they refer to it.
    ~GameController();
    GameController(const GameController&) = delete;
    GameController& operator=(const GameController&) = delete;

    // --- the process-wide content, replaced wholesale by each InitGameData ---
    static inline std::shared_ptr<Data::Config> config;
    static inline std::shared_ptr<Data::BookCollection> books;
    static inline std::shared_ptr<Data::ChallengeCollection> challenges;
    static inline std::shared_ptr<Data::ChapterCollection> chapters;
    static inline std::shared_ptr<Data::CharacterCollection> characters;
    static inline std::shared_ptr<Data::ContestCollection> contests;
    static inline std::shared_ptr<Data::DistrictCollection> districts;
    static inline std::shared_ptr<Data::EndingCollection> endings;
    static inline std::shared_ptr<Data::EntertainmentCollection> entertainments;
    static inline std::shared_ptr<Data::EpisodeCollection> episodes;
    static inline std::shared_ptr<Data::EquipmentCollection> equipments;
    static inline std::shared_ptr<Data::FoundationCollection> foundations;
    static inline std::shared_ptr<Data::IncidentCollection> assessmentIncidents;
    static inline std::shared_ptr<Data::IncidentCollection> challengeIncidents;
    static inline std::shared_ptr<Data::IncidentCollection> stories;
    static inline std::shared_ptr<Data::IncidentCollection> incidents;
    static inline std::shared_ptr<Data::NoticeCollection> notices;
    static inline std::shared_ptr<Data::NpcCollection> npcs;
    static inline std::shared_ptr<Data::SpellCollection> spells;
    static inline std::shared_ptr<Data::StyleCollection> styles;
    static inline std::shared_ptr<Data::TaskCollection> tasks;
    // Filled by the day cycle, not loaded from a dataset.
    static inline std::shared_ptr<Data::TaskCollection> tasksToday;
    static inline std::shared_ptr<Data::TitleCollection> titles;
    static inline std::shared_ptr<Data::WorkPositionCollection> positions;

    // The content datasets, in the order their collections are built.
    static const std::vector<std::string>& ContentDatasets();
    // Dataset names from the content host pick a preference key, so only
    // letters, digits and "_" pass, and never a name whose key the client owns.
    // Answers why a name is refused, or "" when it may be stored.
    static std::string RefusalOf(std::string_view datasetName);

    // The loading mask and progress label; the UI binds a view to this state
    // and redraws on `changed`.
    struct Loading {
        bool maskVisible = false;
        std::string progressText;
        std::function<void()> changed;
    };

    // One loaded dataset and how many records its collection holds.
    struct DatasetSummary {
        std::string dataset;
        size_t records = 0;
    };

    // Starts InitGameData as a task of this controller (stopping a run that
    // is still going).
    engine::TaskId StartInitGameData();

    engine::Task<> InitGameData();
    engine::Task<> DownloadGameData();
    engine::Task<> DownloadDataset(std::string dataset);

    // Rebuilds every collection from its dataset (step 5 of InitGameData).
    static void BuildCollections();
    // Every content collection built so far, in build order.
    static std::vector<DatasetSummary> ContentSummary();
    // Which content this run plays with, for the log: built in, or how much was downloaded earlier.
    static std::string ContentInUse();

    // The content host and the socket address given on the command line or in
    // the environment; when set they win over every configuration, a
    // downloaded one too.
    static inline std::string hostOverride;
    static inline std::string wsUrlOverride;

    // Datasets listed by the host, and datasets stored so far, in this run.
    int nDataset = 0;
    int nDatasetSuccessDownload = 0;
    Loading loading;
    // Runs when the content is ready (the main menu's turn); set by the app.
    std::function<void()> enableMainMenu;
    // True once InitGameData has built the collections.
    bool dataLoaded = false;

private:
    void ShowLoading(bool visible);
    void SetProgressText(std::string text);

    std::weak_ptr<engine::Runtime> runtime_;  // where this controller's tasks run
    engine::TaskId initTask_ = 0;
};

}  // namespace Tamarind::Controller
