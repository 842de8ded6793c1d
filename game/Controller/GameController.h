#pragma once

#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/runtime/Runtime.h"
#include "game/Helper/NoticeHelper.h"
#include "game/Helper/PlayerSource.h"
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

namespace engine::ui {
class Node;
}
namespace Tamarind::Helper {
class DayPopups;
class DayScreen;
class FieldHelper;
class PopupIncidentHelper;
class PopupTriggerIncidentHelper;
}  // namespace Tamarind::Helper

namespace Tamarind::Controller {


// The day-cycle controller. It owns the content: it loads the configuration
// and the datasets (cached copy, else built-in), downloads the datasets the
// content host lists as changed, and builds the process-wide collections every
// other part reads. From Init to ExitGame it runs the career day by day: every
// step of a day continues in a notice's callback, a popup's close or a timed
// call of this controller, never by polling.
class GameController : public Helper::PlayerSource {
public:
    GameController();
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
    // Starts parsing the built-in datasets on a worker thread, for the first
    // BuildCollections to take (the app calls it first of all, before the store is open).
    static void StartContentPreload();
    // Hands the preload the cached datasets, starting it first if need be (the app calls it as
    // early as the store is open and the profile read).
    static void PreloadContent();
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

    // ======================= the day cycle =======================

    enum class Locations { Home = 0, Office = 1, Field = 2, Battle = 3 };

    std::shared_ptr<Data::Player> player;
    Locations location = Locations::Home;
    bool endless = false;
    bool playIntro = true;
    bool showAd = true;
    int playAdDay = 0;
    // Lower bound inclusive, upper bound exclusive.
    std::pair<int, int> showAdDayRange{25, 35};
    // Keeps two actions from overlapping: set when a button action starts,
    // cleared when it finishes or any notice starts.
    bool pressedAction = false;
    int openingIndex = 1;
    int ticks = 0;
    int currentSessionTicks = 0;
    // The back key asked to quit once.
    bool isPaused = false;
    // The music's location view ("home", "office", "field", "battle"; "" none).
    std::string lastBg;
    // The account's profile name (the menu sets it); PvP needs one.
    std::string profileName;
    // The id of the ending reached ("" while none).
    std::string reachedEnding;

    Helper::NoticeHelper noticeHelper;

    // --- seams filled by other parts of the game ---
    // The battle's start, called in GoBattle's final step.
    std::function<void(const Data::Player& opponent, bool isPVP, bool isGuest,
                       std::shared_ptr<Data::Player> self)>
        startBattle;
    // What the starter of a non-PvP battle wants done after a victory or defeat.
    std::function<void()> victoryCallback;
    std::function<void()> defeatCallback;
    // The starter writes the battle's journal line itself; cleared with the callbacks.
    bool starterJournalsBattle = false;
    // After the local save: the cloud upload of the save text.
    std::function<void(const Data::Player& player, const std::string& saveText)> uploadSave;
    // Back to the main menu (MainController::EnterMainMenu).
    std::function<void()> enterMainMenu;
    // Quits the application (second back press).
    std::function<void()> quitApplication;
    // The ad manager: a video ad on the ad day; a rewarded ad that runs `done` when over or unavailable.
    std::function<void()> offerVideoAd;
    std::function<void(std::function<void()> done)> requestRewardedAd;
    // The PvP connection: start seeking an opponent, or stop and close it.
    std::function<void()> startPvpSearch;
    std::function<void()> stopPvpSearch;

    // --- game start and day loop ---
    void Init(std::shared_ptr<Data::Player> newPlayer, bool isEndless);
    void StartFirstDay(bool finish);
    void ResetOpening();
    void ChangeOpeningSlide();
    void StartDay();
    void StartDayLocation(const std::string& locationName);
    void GoOffice();
    void GoHome();
    void GoField();
    void GoBattle(const std::string& npcId);
    void GoBattle(const Data::Player& opponent, bool isPVP, bool isGuest, std::shared_ptr<Data::Player> self);
    void ResetLocation(bool isBattle, bool socketKeepAlive);
    // Back from a battle to the day's location (home, field, else office).
    void ReturnFromBattle();
    // The battle side's way out of a non-PvP battle: the starter's action, then back.
    void FinishBattle(bool victory);
    void Action();
    void EndDay();
    void DelayedEndDay(double seconds);
    void SavePlayerPref(const Data::Player& toSave);
    void SavePlayerPref();
    static std::string GetDayLabel(const Data::Player& of);
    static std::string GetDayOfWeek(const Data::Player& of);
    void SetDayLabel();
    void ExitToMainMenu();
    void ExitGame();
    bool running() const { return player != nullptr; }

    // --- office ---
    void OfficeHea();
    void OfficePractice();
    void OfficeEntertain();
    void OfficeSocial();
    void OfficeLeave();
    void OfficeAction(std::function<void()> action);
    void SetTasksToday();
    void WorkAssessment();
    int GetOfficeIncidentRate(const Data::Incident& incident) const;

    // --- home and settlements ---
    void HomeRest();
    void HomeAction();
    void WeeklyAction();
    void MonthlyAction();
    // "1,234.0"
    static std::string ExpenseText(int64_t amount);

    // --- field ---
    int GetFieldIncidentRate(const Data::Incident& incident) const;
    void RequestPvpBattle();
    bool pendingPvpBattle() const { return pendingPvpBattle_; }
    void SetPendingPvpBattle(bool seeking);
    // PvP's side of the day screen: the button's image ("button_battle3" while
    // seeking) and state, the loading cover, whether the battle view is up.
    void SetPvpButton(const std::string& image, bool enabled);
    void SetLoadingCover(bool shown);
    bool InBattle() const { return inBattle_; }

    // --- incidents ---
    // The weighted draw over `pool`; records the drawn incident under `prefix`
    // ("incidents.", "stories.", "challengeIncidents.") and answers it.
    std::optional<Data::Incident> DrawIncident(const std::vector<Data::Incident>& pool,
                                               const std::function<int(const Data::Incident&)>& weight,
                                               const std::string& prefix);
    void OpenTriggerIncident(const Data::Incident& selectedIncident, std::function<void()> action);
    void OpenIncident(const Data::Incident& incident, std::function<void()> callback);
    void OpenIncidentResult(const Data::Incident& incident);

    // --- endings ---
    void EndingAction();
    void PlayEnding();
    void ShowFinale();

    // --- game time and energy ---
    void UpdateTime();
    void UpdateEnergyOnTimeChanged(int64_t savedTicks, int64_t newTicks);
    engine::Task<> UpdateTimeFromServer();
    void SaveServerTimeToPlayerPref();
    void OnAppFocus(bool focused);

    // --- screen flow (the view side lives in Helper::DayScreen) ---
    // Popups registered by name: `init` fills and fades in the popup's view.
    struct PopupArgs {
        std::string text;
        std::shared_ptr<Data::Player> player;
    };
    void RegisterPopup(const std::string& name, engine::ui::Node* view,
                       std::function<void(const PopupArgs&)> init);
    void OpenPopup(bool defaultBackground);
    void ClosePopup();
    // The opener protocol: with the slot free the popup opens now, else right
    // after the open one has closed. `guarded` openers respect pressedAction.
    void OpenRegisteredPopup(const std::string& name, const PopupArgs& args, bool guarded);
    void OpenTask() { OpenRegisteredPopup("task", {}, true); }
    void OpenChallenge() { OpenRegisteredPopup("challenge", {}, true); }
    void OpenChapter() { OpenRegisteredPopup("chapter", {}, true); }
    void OpenEpisode(const std::string& districtId) { OpenRegisteredPopup("episode", {districtId, {}}, true); }
    void OpenContest() { OpenRegisteredPopup("contest", {}, true); }
    void OpenBook() { OpenRegisteredPopup("book", {}, true); }
    void OpenEquipment() { OpenRegisteredPopup("equipment", {}, true); }
    void OpenLearning() { OpenRegisteredPopup("learning", {}, true); }
    void OpenHomeHea() { OpenRegisteredPopup("homeEntertainment", {}, true); }
    void OpenStatus(std::shared_ptr<Data::Player> of);
    void OpenBattleStatus(std::shared_ptr<Data::Player> of) {
        OpenRegisteredPopup("battleStatus", {{}, std::move(of)}, false);
    }
    std::function<void()> openPopupCallBack;
    std::function<void()> closePopupCallBack;
    bool PopupOpen() const;
    void OnBack();
    void OpenInstruction();
    void OpenNoticeHistory();
    void StartComingSoonNotice();
    void UpdateIcons(bool isEndDay);
    void SetIconsLongTermEffect();
    int GetIconRangeIndex(const std::string& key) const;
    const Data::Notice* GetIconNotice(const std::string& key) const;
    // The notice of an icon's range, for a range already read.
    const Data::Notice* GetIconNotice(const std::string& key, int rangeIndex) const;
    void DisplayIcon(const std::string& key);
    void DisplayBarValues();
    void OpenStartDayEffect(std::function<void()> callback);
    void OpenEndDayEffect(std::function<void()> callback);
    void OpenResetLocationEffect(std::function<void()> onProcessing, std::function<void()> onFinish);
    void BlackMask(bool press, double seconds);
    // The bars from the player's values again (after a PvP battle fought on a copy).
    void RefreshHealthBar() { RefreshBars(); }
    void PlayBgSound();
    void CancelInvokeBgSound();
    void PlayNormalBgSound1();
    void PlayNormalBgSound2();
    void PlayBattleBgSound1();
    void PlayBattleBgSound2();
    void PlayBarEffect();
    void DisplayWorkPerformance() { DisplayIcon("workPerformance"); }
    void DisplayWorkExperience() { DisplayIcon("workExperience"); }
    void DisplayWorkRelation() { DisplayIcon("workRelation"); }
    void DisplayMood() { DisplayIcon("mood"); }
    void DisplayFitness() { DisplayIcon("fitness"); }
    void DisplayExistence() { DisplayIcon("workExistence"); }
    // The input-blocking mask of the day loop.
    void SetDisableMask(bool shown);
    bool inputBlocked() const { return inputBlocked_; }
    // The re-entry guard of every button action: false (and nothing starts)
    // while another action runs or input is blocked; else sets pressedAction.
    bool BeginAction();

    // The game screen's views, found in `root` (the "game" layout); every
    // flow works without them, with fixed animation times.
    void AttachScreen(engine::ui::Node& root);
    Helper::DayScreen& screen() { return *screen_; }
    Helper::FieldHelper& field() { return *field_; }
    Helper::PopupIncidentHelper& incidentPopup() { return *incidentPopup_; }
    Helper::PopupTriggerIncidentHelper& trigger() { return *trigger_; }
    // The content popups, the ad manager and the journal; made by AttachScreen.
    Helper::DayPopups* popups() { return dayPopups_.get(); }
    // One entry of the career journal (nothing without the day screen's popups).
    void RecordInJournal(const std::string& text);

    // What the day is waiting for: the player's action, a tap on the
    // trigger, an option, the result's confirmation, the ending, or nothing
    // (an animation or notice runs). For the career tool and tests.
    enum class Waiting { Nothing, Action, Trigger, Option, Result, Ending, Finale };
    Waiting waiting() const;

    std::shared_ptr<Data::Player> CurrentPlayer() const override { return player; }

    // The ids of today's tasks, for tests.
    static std::vector<std::string> TaskIdsToday();

private:
    // Drops the cached datasets of an older content version (once per version).
    static void DropOutdatedCaches();
    void ShowLoading(bool visible);
    void SetProgressText(std::string text);

    std::weak_ptr<engine::Runtime> runtime_;  // where this controller's tasks run
    engine::TaskId initTask_ = 0;

    class Hooks;
    void InstallHooks();
    engine::Runtime& Rt();
    void After(double seconds, std::function<void()> call);
    // Runs `change` with notices suppressed.
    void Quietly(const std::function<void()>& change);

    void EnterField();
    void AfterDayEndQueue(std::function<void()> next);
    void OpeningSlideTask();

    // Owns the day cycle's timed calls and flows, apart from the content
    // loading; ends them when the controller goes.
    struct DayFlows {
        ~DayFlows();
    } dayFlows_;
    void RefreshBars();
    bool pendingPvpBattle_ = false;
    bool inBattle_ = false;
    // The popup slot holds the incident popup (the back key leaves it open).
    bool incidentOpen_ = false;
    std::vector<engine::CallId> bgSwitches_;
    bool endingTappable_ = false;
    engine::ui::Node* lastLocation_ = nullptr;
    bool ending_ = false;
    bool finale_ = false;
    std::unique_ptr<Helper::DayScreen> screen_;
    std::unique_ptr<Helper::FieldHelper> field_;
    std::unique_ptr<Helper::PopupIncidentHelper> incidentPopup_;
    std::unique_ptr<Helper::PopupTriggerIncidentHelper> trigger_;
    struct RegisteredPopup {
        engine::ui::Node* view = nullptr;
        std::function<void(const PopupArgs&)> init;
    };
    std::map<std::string, RegisteredPopup> popups_;
    bool popupShown_ = false;
    bool popupReady_ = false;
    bool popupClosing_ = false;
    bool instructionShown_ = false;
    bool historyShown_ = false;
    bool iconsClickable_ = true;
    bool barsClickable_ = true;
    bool inputBlocked_ = false;
    // From EndDay until the next day's start effect: the end-of-day mask.
    bool dayEnding_ = false;
    // The opening's slides cover the screen until the last is tapped away.
    bool openingRunning_ = false;
    void SetEndDayMask(bool shown);
    std::shared_ptr<Data::Player> battleSelf_;
    void UpdateIconStep(size_t index, bool isEndDay);
    // The labels and bars of the screen bound to the player's keys.
    void InitBoundViews();
    engine::CallId tick_ = 0;
    // Last, so it goes first: its popups refer to everything above.
    std::shared_ptr<Helper::DayPopups> dayPopups_;
};

}  // namespace Tamarind::Controller
