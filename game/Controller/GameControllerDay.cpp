// The day loop of GameController: game start, the start of a day, the
// location switches, the daily upkeep, the end-of-day pipeline and leaving.
#include <fmt/format.h>

#include "engine/audio/Audio.h"
#include "engine/log/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/runtime/Random.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/Sprite.h"
#include "game/Controller/GameController.h"
#include "game/Controller/MainController.h"
#include "game/Data/PlayerBounds.h"
#include "game/Data/PlayerHooks.h"
#include "game/Helper/DayScreen.h"
#include "game/Helper/FieldHelper.h"
#include "game/Helper/PopupIncidentHelper.h"
#include "game/Helper/PopupTriggerIncidentHelper.h"

namespace Tamarind::Controller {

using engine::Log;
using Helper::DayScreen;

namespace {
constexpr int kNormalMaxDay = Data::PlayerBounds::kNormalMaxDay;
constexpr int kEndlessMaxDay = 99999;
// GoBattle falls back to this opponent when the requested id is not found.
constexpr const char* kFallbackNpc = "11010";

// Slide and guide names carry a two-digit number, so 1 gives "opening01" and 12 gives "opening12".
std::string TwoDigits(int n) {
    return fmt::format("{:02d}", n);
}
}  // namespace

// What the player record asks of the day screen while it is the running game's.
class GameController::Hooks : public Data::PlayerHooks {
public:
    // Keeps a plain reference, so the hooks must not be called once the controller is gone;
    // ExitGame uninstalls them together with the player.
    explicit Hooks(GameController& controller) : controller_(controller) {}
    void StartNotice(const Data::Notice* notice, int queueIndex, const std::string& replaceText,
                     int type) override {
        controller_.noticeHelper.StartNotice(notice, queueIndex, {}, replaceText, type);
    }
    bool NoticesShown() const override { return controller_.noticeHelper.enabled; }
    void ShowTitle(const std::string& title) override {
        DayScreen::SetText(controller_.screen().titleLabel, title);
    }
    // The effect node receives the change itself, while RefreshBars redraws the bars as a whole,
    // so both calls are needed to show one update.
    void UpdateEnergyBar(int change) override {
        controller_.screen().energyEffect.SetPointer(static_cast<float>(change));
        controller_.RefreshBars();
    }
    void UpdateHealthBar(int change) override {
        controller_.screen().healthEffect.SetPointer(static_cast<float>(change));
        controller_.RefreshBars();
    }
    void RefreshManaBar() override { controller_.RefreshBars(); }

private:
    GameController& controller_;
};

// The callbacks given to noticeHelper capture this, so the controller must stay at one address
// while they can be called. Volumes and notice speed are taken from the preferences where a key
// exists; otherwise the current values stay as they are.
GameController::GameController()
    : screen_(std::make_unique<Helper::DayScreen>()),
      field_(std::make_unique<Helper::FieldHelper>(*this)),
      incidentPopup_(std::make_unique<Helper::PopupIncidentHelper>(*this)),
      trigger_(std::make_unique<Helper::PopupTriggerIncidentHelper>()) {
    // A notice that starts releases the claim made by BeginAction, so the action that raised it
    // does not block the next one.
    noticeHelper.onNoticeStarted = [this] { pressedAction = false; };
    noticeHelper.onIconNotice = [this](const std::string& id, int type) {
        if (auto* icon = screen_->Icon(id)) {
            icon->PlayEffect(static_cast<float>(type));
            icon->SetIconSprite(GetIconRangeIndex(id), {});
        }
    };
    noticeHelper.playSound = [](const std::string& cue) { engine::Audio::Current().PlaySound(cue); };
    auto& prefs = engine::PreferenceStore::Current();
    if (prefs.HasKey("musicVol")) engine::Audio::Current().SetMusicVolume(prefs.GetFloat("musicVol", 1));
    if (prefs.HasKey("soundVol")) engine::Audio::Current().SetSoundVolume(prefs.GetFloat("soundVol", 1));
    if (prefs.HasKey("noticeSpeed")) noticeHelper.speedRatio = prefs.GetFloat("noticeSpeed", 0.5f);
}

// The cached handle is weak, so the controller does not keep a runtime alive by itself. When it
// has expired, the current runtime is fetched and remembered for later calls.
engine::Runtime& GameController::Rt() {
    auto runtime = runtime_.lock();
    if (!runtime) {
        runtime = engine::Runtime::CurrentShared();
        runtime_ = runtime;
    }
    return *runtime;
}

// Calls are filed under the address of dayFlows_. That lets ExitGame drop whatever is still
// pending with one StopAll, so a delayed step of an ended game does not run in the next one.
void GameController::After(double seconds, std::function<void()> call) {
    Rt().After(&dayFlows_, seconds, std::move(call));
}

// Stops everything filed under this object's address, since those calls capture the controller
// that owns it.
GameController::DayFlows::~DayFlows() {
    engine::Runtime::Current().StopAll(this);
}

// Puts back the earlier value instead of simply true, so a nested call, or one made while notices
// were already off, leaves them off afterwards.
void GameController::Quietly(const std::function<void()>& change) {
    const bool was = noticeHelper.enabled;
    noticeHelper.enabled = false;
    change();
    noticeHelper.enabled = was;
}

// The gate for actions of the player: a true result also claims pressedAction, so a second press
// is refused until the claim is released. A starting notice, EndingAction and ExitGame release it.
// Callers must stop when this returns false.
bool GameController::BeginAction() {
    if (pressedAction || inputBlocked_ || dayEnding_ || openingRunning_ || !player) return false;
    pressedAction = true;
    return true;
}

void GameController::InstallHooks() {
    Data::PlayerHooks::SetCurrent(std::make_shared<Hooks>(*this));
}

// The flag and the mask change together: the mask covers the screen while dayEnding_ makes
// BeginAction refuse.
void GameController::SetEndDayMask(bool shown) {
    dayEnding_ = shown;
    DayScreen::Show(screen_->endDayMask, shown);
}

// ---- game start ----

void GameController::Init(std::shared_ptr<Data::Player> newPlayer, bool isEndless) {
    // A missing or empty record is turned down before anything is torn down, so a game already
    // running goes on untouched.
    if (!newPlayer || !newPlayer->HasNode()) {
        Log::Error("GameController: Init without a player record; no game started");
        return;
    }
    // The old game has to go first: ExitGame stops its one-second tick and clears the hooks. Run
    // any later, it would undo the setup that follows.
    if (player) ExitGame();
    player = std::move(newPlayer);
    player->gameController = this;
    InstallHooks();
    lastBg.clear();
    endless = isEndless;
    ending_ = finale_ = false;
    location = Locations::Home;
    DayScreen::Show(screen_->pvpButton, MainController::isLoggedIn && !profileName.empty());
    // The limit is written to the record at each start, so the same record follows the mode it is
    // started in: 99999 for endless, the normal bound otherwise.
    player->maxDay = endless ? kEndlessMaxDay : kNormalMaxDay;
    ticks = currentSessionTicks = 0;
    // The handle is kept so that ShowFinale can stop the clock on its own, without ending the
    // other day flows.
    tick_ = Rt().Every(&dayFlows_, 1.0, [this] { UpdateTime(); });
    Rt().Start(&dayFlows_, UpdateTimeFromServer());
    InitBoundViews();
    RefreshBars();
    UpdateIcons(false);
    playIntro = true;
    showAd = true;
    if (player->day() == 1 && playIntro) {
        // StartFirstDay may come before ResetOpening because the slide step reads openingIndex
        // after a fade delay; by then ResetOpening has set it to 1.
        StartFirstDay(false);
        ResetOpening();
        PlayBgSound();
    } else {
        StartDay();
    }
    playAdDay += engine::Random::Current().Range(showAdDayRange.first, showAdDayRange.second - 1);
}

// With finish set, the slides are skipped and the day starts at once. Otherwise openingRunning_
// keeps BeginAction closed until the guide notice after the last slide is done.
void GameController::StartFirstDay(bool finish) {
    if (finish) {
        StartDay();
        return;
    }
    openingRunning_ = true;
    if (screen_->opening) {
        screen_->opening->opacity = 1;
        screen_->opening->Show();
    }
    DayScreen::Show(screen_->openingMask, true);
    OpeningSlideTask();
}

// Leaves the office as the one location view shown behind the slides and rewinds the show to slide
// 1.
void GameController::ResetOpening() {
    DayScreen::Show(screen_->office, true);
    DayScreen::Show(screen_->home, false);
    DayScreen::Show(screen_->field, false);
    DayScreen::Show(screen_->battle, false);
    openingIndex = 1;
    if (screen_->openingMask) screen_->openingMask->opacity = 1;
    DayScreen::Show(screen_->openingBackground, true);
}

void GameController::ChangeOpeningSlide() {
    OpeningSlideTask();
}

// Runs one step of the opening: fade the old slide out, then show the next image or finish. With
// opening01 and opening02 present, step one shows 01, step two shows 02 and starts the day because
// opening03 is missing, and step three finds no image and brings up the guide notice.
void GameController::OpeningSlideTask() {
    auto& s = *screen_;
    // Taps stay off until two seconds after the new slide's own fade time, so one slide cannot set
    // off two steps at once.
    if (s.openingTap) s.openingTap->enabled = false;
    DayScreen::Show(s.openingCaption, false);
    const double fade = DayScreen::kFade;
    if (s.openingSlide) s.openingSlide->opacity = 0;
    After(fade, [this, fade] {
        auto& s = *screen_;
        const std::string name = "opening" + TwoDigits(openingIndex);
        if (s.imageExists(name)) {
            if (s.openingSlide) {
                s.openingSlide->image = name;
                s.openingSlide->opacity = 1;
                s.openingSlide->Show();
            }
            ++openingIndex;
            // The index already points at the next slide here, so a missing image means the slide
            // just shown is the last one.
            if (!s.imageExists("opening" + TwoDigits(openingIndex))) {
                if (s.openingMask) s.openingMask->opacity = 0.7f;
                DayScreen::Show(s.openingBackground, false);
                StartDay();  // the day starts behind the last slide
            }
            After(fade + 2, [this] {
                if (screen_->openingTap) screen_->openingTap->enabled = true;
                DayScreen::Show(screen_->openingCaption, true);
            });
            return;
        }
        // No slide at all would never start the day.
        const bool noSlides = openingIndex == 1;
        if (s.openingMask) s.openingMask->opacity = 0;
        After(fade, [this, noSlides] {
            if (noSlides) StartDay();
            // Day 1 asks for "playingGuide01". The callback ends the opening: it frees BeginAction
            // and removes the panel and mask, so neither happens before the notice has finished.
            noticeHelper.StartNotice("playingGuide" + TwoDigits(player ? player->day() : 1), [this] {
                openingRunning_ = false;
                if (screen_->opening) {
                    screen_->opening->opacity = 0;
                    screen_->opening->Hide();
                }
                DayScreen::Show(screen_->openingMask, false);
            });
        });
    });
}

// ---- the start of a day ----

void GameController::StartDay() {
    if (!player) return;
    // The first day begins with full health and energy, whatever the record held.
    if (player->day() == 1) {
        player->SetHealth(player->healthMax());
        player->SetEnergy(player->energyMax());
    }
    // No action may start before the start effect has ended: its end lifts the masks.
    SetDisableMask(true);
    OpenStartDayEffect([this] {
        // A notice still on screen keeps input blocked until it has gone, not for good.
        noticeHelper.WhenIdle([this] { SetDisableMask(false); });
        // Clears dayEnding_, which EndDay set, so BeginAction no longer refuses on its account.
        // The disable mask may be lifted later, once the notices are idle.
        SetEndDayMask(false);
    });
    SetIconsLongTermEffect();
    SetDayLabel();
    // The count is read before it is lowered, and the old value decides. With 2 stored, today is
    // spent at home and 1 is written back; with 0 stored, the day is not forced.
    const int home = player->daysForceHome();
    player->SetDaysForceHome(home - 1);
    if (home > 0) {
        StartDayLocation("home");
        noticeHelper.StartNotice("forceHome");
        return;
    }
    // Reached only when home is not forced, so forced work days are not used up while the player
    // has to stay at home. If both counts are set, home comes first.
    const int work = player->daysForceWork();
    player->SetDaysForceWork(work - 1);
    if (work > 0) {
        StartDayLocation("office");
        noticeHelper.StartNotice("forceWork");
        return;
    }
    // Weekdays run from 0 for Sunday to 6 for Saturday, as in GetDayOfWeek, so the weekend is
    // spent at home and the other days at the office.
    const int weekday = player->dayOfWeek();
    StartDayLocation(weekday == 0 || weekday == 6 ? "home" : "office");
    if (player && player->day() == playAdDay) {
        if (showAd && offerVideoAd) offerVideoAd();
        // The next ad day is counted on from this one even if no offer was made, so a day without
        // an offer does not end the series.
        playAdDay += engine::Random::Current().Range(showAdDayRange.first, showAdDayRange.second - 1);
    }
}

// The tasks are set before the office is shown, and the save comes last so that it contains the
// raised day counter. Later switches by GoOffice or GoHome alone do not count a day.
void GameController::StartDayLocation(const std::string& locationName) {
    if (locationName == "office") {
        SetTasksToday();
        GoOffice();
        player->SetDaysWork(player->daysWork() + 1);
    } else if (locationName == "home") {
        GoHome();
        player->SetDaysHome(player->daysHome() + 1);
    }
    Log::Info("Salary: {} Penalty: {} Daily: {}", player->salary(), player->penalty(), player->dailySalary());
    SavePlayerPref(*player);
}

// ---- location switches ----

void GameController::ResetLocation(bool isBattle, bool socketKeepAlive) {
    auto& s = *screen_;
    // The visible view has to be noted before the loop below hides them all. If none is visible,
    // lastLocation_ keeps its earlier value, which the return from a battle relies on.
    for (engine::ui::Node* view : {s.home, s.office, s.field, s.battle}) {
        if (DayScreen::Shown(view)) {
            lastLocation_ = view;
            break;
        }
    }
    DayScreen::Show(s.manaBar, isBattle);
    DayScreen::Show(s.energyBar, !isBattle);
    for (engine::ui::Node* view : {s.home, s.office, s.field, s.battle, s.messageBox})
        DayScreen::Show(view, false);
    // GoOffice, GoHome and EnterField pass true and skip this. GoBattle passes isPVP, so a battle
    // that is not PvP reaches the request when one is pending.
    if (pendingPvpBattle_ && !socketKeepAlive) RequestPvpBattle();
    DayScreen::Show(s.dayLabel, !isBattle);
    DayScreen::Show(s.roundLabel, isBattle);
}

void GameController::GoOffice() {
    // Must come first, since it hides every location view, the office included, and updates the
    // lastLocation_ that is compared below.
    ResetLocation(false, true);
    location = Locations::Office;
    auto& s = *screen_;
    s.instructionPage = "teaching01";
    DayScreen::SetText(s.locationLabel, "公司");
    DayScreen::Show(s.workStatus, true);
    DayScreen::Show(s.personalStatus, true);
    // Without a position table, or without an entry for the player's level, the title is left
    // empty.
    const Data::WorkPosition* position = positions ? positions->GetByLevel(player->workPosition()) : nullptr;
    DayScreen::SetText(s.titleLabel, position ? position->name() : std::string());
    DayScreen::Show(s.office, true);
    DayScreen::Show(s.topBar, true);
    if (lastLocation_ != s.office) DayScreen::ReplaySlideIn(s.office);
    PlayBgSound();
}

void GameController::GoHome() {
    ResetLocation(false, true);
    location = Locations::Home;
    auto& s = *screen_;
    bool upgraded = false;
    // The first equipment with ignoreCapacity set decides the banner, which shows once its level
    // has reached the maximum. Later entries are not looked at.
    if (equipments) {
        for (const auto& equipment : equipments->collection) {
            if (!equipment.ignoreCapacity()) continue;
            upgraded = player->Get<int>("equipments." + equipment.id() + ".level") >= equipment.maxLevel();
            break;
        }
    }
    DayScreen::Show(s.homeBanner, upgraded);
    s.instructionPage = "teaching02";
    DayScreen::SetText(s.locationLabel, "家中");
    DayScreen::SetText(s.titleLabel, player->title());
    DayScreen::Show(s.workStatus, true);
    DayScreen::Show(s.personalStatus, true);
    DayScreen::Show(s.home, true);
    DayScreen::Show(s.topBar, true);
    if (lastLocation_ != s.home) DayScreen::ReplaySlideIn(s.home);
    PlayBgSound();
}

// The entry for a press by the player, which must pass the gate. EnterField does the same switch
// without it, for the return from a battle.
void GameController::GoField() {
    if (!BeginAction()) return;
    EnterField();
}

// The switch happens in the effect's callback, so location and the visible view stay as they were
// until the effect calls it. The field is initialised before it is shown.
void GameController::EnterField() {
    OpenResetLocationEffect(
        [this] {
            ResetLocation(false, true);
            location = Locations::Field;
            auto& s = *screen_;
            s.instructionPage = "teaching03";
            DayScreen::SetText(s.locationLabel, "香江");
            DayScreen::SetText(s.titleLabel, "東方之珠");
            field_->Init();
            DayScreen::Show(s.field, true);
            DayScreen::Show(s.topBar, true);
            PlayBgSound();
        },
        {});
}

// An unknown id falls back to kFallbackNpc, and if that is not found either, to a blank Player, so
// the battle always gets an opponent object.
void GameController::GoBattle(const std::string& npcId) {
    const Data::Player* opponent = npcs ? npcs->GetNpcById(npcId) : nullptr;
    if (!opponent) {
        Log::Error("GameController: no NPC '{}'; the battle is against NPC {}", npcId, kFallbackNpc);
        opponent = npcs ? npcs->GetNpcById(kFallbackNpc) : nullptr;
    }
    GoBattle(opponent ? *opponent : Data::Player(), false, false, nullptr);
}

void GameController::GoBattle(const Data::Player& opponent, bool isPVP, bool isGuest,
                              std::shared_ptr<Data::Player> self) {
    ClosePopup();
    battleSelf_ = self;
    screen_->instructionPage = "teaching04";
    if (screen_->manaFill) screen_->manaFill->SetValue(0.2f);
    // The callbacks can run after this function has returned, when the reference may be dead: the
    // overload above can pass a temporary. They therefore capture a copy.
    const Data::Player against = opponent;
    OpenResetLocationEffect(
        [this, isPVP] { ResetLocation(true, isPVP); },
        [this, against, isPVP, isGuest, self] {
            DayScreen::Show(screen_->battle, true);
            DayScreen::Show(screen_->topBar, false);
            if (startBattle) {
                startBattle(against, isPVP, isGuest, self);
            } else {
                Log::Error("GameController: no battle is wired; the battle ends as a defeat");
                // The early return matters: FinishBattle has already gone back to the old
                // location, and going on would set inBattle_ with no battle running.
                FinishBattle(false);
                return;
            }
            inBattle_ = true;
            PlayBgSound();
        });
}

// GoBattle leaves location unchanged, so it still names the place to go back to; anything other
// than home or field leads to the office.
void GameController::ReturnFromBattle() {
    inBattle_ = false;
    battleSelf_.reset();
    // The battle is hidden before the switch, so ResetLocation does not record it as the last
    // view. The view left for the battle is still remembered, and going back to it at home or in
    // the office does not replay the slide-in.
    DayScreen::Show(screen_->battle, false);
    switch (location) {
        case Locations::Home:
            GoHome();
            break;
        case Locations::Field:
            EnterField();
            break;
        default:
            GoOffice();
            break;
    }
}

void GameController::FinishBattle(bool victory) {
    // The chosen callback is moved out and both are cleared before it runs. It may then set
    // callbacks for a further battle without having them wiped here. It runs after
    // ReturnFromBattle, which has already begun the way back.
    auto action = victory ? std::move(victoryCallback) : std::move(defeatCallback);
    victoryCallback = defeatCallback = nullptr;
    starterJournalsBattle = false;
    ReturnFromBattle();
    if (action) action();
}

// ---- the daily upkeep ----

void GameController::Action() {
    if (!player) return;
    // Notices are off for the whole upkeep, so these changes do not each raise one.
    Quietly([this] {
        Data::Player& p = *player;
        p.SetEnergy(p.energy() + p.energyAction());
        p.SetFitness(p.fitness() + p.fitnessAction());
        // Fitness has already been raised above. Capping it at 99 limits f / 20 to 4, as the
        // division drops the remainder.
        const int f = std::min(p.fitness(), 99);
        // With fitness 65, f / 20 is 3, which gives 6 percent. For a maximum of 200 and no extra
        // recovery, that adds 12 health.
        p.SetHealth(p.health() + p.healthMax() * (p.healthRecoverExtra() + (f / 20) * 2) / 100);
        // The same steps soften a daily loss of 8: fitness 65 costs 2 mood, 80 or more costs
        // nothing, and from 0 to 19 the full 8 is lost.
        p.SetMood(p.mood() + (f / 20) * 2 - 8);
        p.SetSalary(p.salary() + p.dailySalary());
        // Counts days in a row with negative cash; a day at zero or above starts the count again.
        p.SetDaysNoCash(p.cash() < 0 ? p.daysNoCash() + 1 : 0);
        p.SetWorkRelation(p.workRelation() - 2);
    });
}

// ---- the end of a day ----

void GameController::EndDay() {
    // Input is blocked first, and then the next step is handed to noticeHelper as a callback. From
    // there the office leads to WorkAssessment and other places to WeeklyAction. The masks stay up
    // until the next StartDay lifts them, or until the game is left.
    if (!player) return;
    SetDisableMask(true);
    SetEndDayMask(true);
    ClosePopup();
    noticeHelper.StartNotice(1, [this] {
        if (location == Locations::Office) {
            WorkAssessment();
        } else {
            WeeklyAction();
        }
    });
}

void GameController::AfterDayEndQueue(std::function<void()> next) {
    noticeHelper.StartNotice(1, std::move(next));
}

void GameController::DelayedEndDay(double seconds) {
    // Rolls the record over to the next day. The day number, the running counters and the stored
    // selections must all be changed before StartDay, which reads the new day and saves the
    // record.
    After(seconds, [this] {
        if (!player) return;
        Data::Player& p = *player;
        p.SetDay(p.day() + 1);
        p.SetDaysFullMood(p.daysFullMood() - 1);
        p.SetDaysFullFitness(p.daysFullFitness() - 1);
        p.SetDaysFullWorkRelation(p.daysFullWorkRelation() - 1);
        SetIconsLongTermEffect();
        auto& prefs = engine::PreferenceStore::Current();
        for (const char* key : {"selectedAssessmentIncident", "selectedChallengeIncident",
                                "selectedFieldIncident", "selectedOfficeIncident"})
            prefs.DeleteKey(key);
        prefs.Flush();
        StartDay();
    });
}

// ---- saves and labels ----

void GameController::SavePlayerPref(const Data::Player& toSave) {
    // Save works on a copy, so it is not called on the caller's record, and the upload receives
    // the same copy that was just saved.
    Data::Player copy = toSave;
    copy.Save();
    if (uploadSave) uploadSave(copy, copy.ToString());
}

void GameController::SavePlayerPref() {
    if (player) SavePlayerPref(*player);
}

// Index 0 is Sunday; a value outside 0 to 6 gives an empty string instead of reading past the
// table.
std::string GameController::GetDayOfWeek(const Data::Player& of) {
    static const char* const names[] = {"日", "一", "二", "三", "四", "五", "六"};
    const int weekday = of.dayOfWeek();
    return weekday >= 0 && weekday < 7 ? names[weekday] : "";
}

std::string GameController::GetDayLabel(const Data::Player& of) {
    return fmt::format("第 {} 年 {} 月 {} 日 ({})", of.year(), of.month(), of.dayOfMonth(), GetDayOfWeek(of));
}

void GameController::SetDayLabel() {
    if (player) DayScreen::SetText(screen_->dayLabel, GetDayLabel(*player));
}

// ---- endings ----

void GameController::EndingAction() {
    if (!player) return;
    if (!endless && endings) {
        // The first ending whose conditions hold is taken, so the order of the collection is the
        // order of precedence.
        for (const auto& ending : endings->collection) {
            if (!ending.Validate(*player)) continue;
            Log::Info("GameController: ending {} reached on day {}", ending.id(), player->day());
            player->SetEndless(true);
            reachedEnding = ending.id();
            RecordInJournal("結局：" + ending.name());
            // Saved before the pictures are shown, so the ending, its journal entry and the
            // endless mark are kept even if the game is closed during them.
            SavePlayerPref(*player);
            SetDisableMask(true);
            if (screen_->endingSprite) screen_->endingSprite->image = ending.spriteName();
            // The pictures carry no words: the player reads which ending this is.
            DayScreen::SetText(screen_->endingName, ending.name());
            DayScreen::SetText(screen_->endingDescription, ending.description());
            ending_ = true;
            PlayEnding();
            // Returning here keeps the day from advancing; the rollover below is for days without
            // an ending.
            return;
        }
    }
    pressedAction = false;
    OpenEndDayEffect([this] { DelayedEndDay(0); });
}

void GameController::PlayEnding() {
    auto& s = *screen_;
    DayScreen::Show(s.endingPicture, true);
    DayScreen::Show(s.finale, false);
    if (s.endingPicture) {
        s.endingPicture->enabled = false;
        s.endingPicture->onClick = [this] { ShowFinale(); };
    }
    DayScreen::Show(s.endingCaption, false);
    if (s.endingPanel) {
        s.endingPanel->opacity = 1;
        s.endingPanel->Show();
    }
    s.endingFade.Restart(true);
    endingTappable_ = false;
    // For ten seconds the picture takes no tap. The flag repeats the lock for ShowFinale, which
    // can then refuse a call that does not come through the picture.
    After(10, [this] {
        endingTappable_ = true;
        if (screen_->endingPicture) screen_->endingPicture->enabled = true;
        DayScreen::Show(screen_->endingCaption, true);
    });
}

void GameController::ShowFinale() {
    if (!ending_ || !endingTappable_) return;
    DayScreen::Show(screen_->endingPicture, false);
    DayScreen::Show(screen_->finale, true);
    finale_ = true;
    engine::Audio::Current().StopMusic();
    CancelInvokeBgSound();
    // The finale ends the play clock; clearing the handle keeps a cancelled tick from being
    // mistaken for a live one.
    Rt().Cancel(tick_);
    tick_ = 0;
}

// ---- leaving ----

void GameController::ExitToMainMenu() {
    if (!player) return;
    DayScreen::Show(screen_->loadingMask, true);
    // Marking and saving need the record, so they come before ExitGame, which releases it.
    player->SetCompleted(true);
    SavePlayerPref(*player);
    auto& prefs = engine::PreferenceStore::Current();
    prefs.DeleteKey("energy");
    prefs.DeleteKey("server_time");
    prefs.Flush();
    if (screen_->endingPanel) {
        screen_->endingPanel->opacity = 0;
        screen_->endingPanel->Hide();
    }
    SetDisableMask(false);
    DayScreen::Show(screen_->loadingMask, false);
    ExitGame();
    if (enterMainMenu) enterMainMenu();
}

void GameController::ExitGame() {
    // The record is shared and may outlive this game, so its pointer back to the controller is
    // cleared before the reference is dropped.
    if (player) player->gameController = nullptr;
    player.reset();
    Data::PlayerHooks::SetCurrent(nullptr);
    // The day cycle's calls and flows only: a content download keeps going.
    Rt().StopAll(&dayFlows_);
    // The trigger and the incident popup have flows filed under their own addresses, which the
    // stop for dayFlows_ does not reach.
    Rt().StopAll(trigger_.get());
    Rt().StopAll(incidentPopup_.get());
    tick_ = 0;
    trigger_->DisableFrameObject();
    incidentPopup_->concluded = true;
    popupShown_ = popupReady_ = popupClosing_ = incidentOpen_ = false;
    DayScreen::Show(screen_->popupRoot, false);
    // Both masks are lifted by hand, since no start of a day follows here to do it.
    SetDisableMask(false);
    SetEndDayMask(false);
    noticeHelper.Reset();
    ending_ = finale_ = false;
    openingRunning_ = false;
    inBattle_ = false;
    pressedAction = false;
    // Dropped so that a popup in the next game does not call back into this one.
    openPopupCallBack = closePopupCallBack = nullptr;
    engine::Audio::Current().StopMusic();
}

}  // namespace Tamarind::Controller
