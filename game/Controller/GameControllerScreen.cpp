// GameController's screen flow: the popup slot and its deferred openers, the
// back key, the instruction and history panels, the status icons, the bars,
// the timed view effects and the music.
#include <fmt/format.h>

#include "engine/audio/Audio.h"
#include "engine/log/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/ProgressBar.h"
#include "game/Controller/GameController.h"
#include "game/Helper/DayPopups.h"
#include "game/Helper/JournalRecorder.h"
#include "game/Helper/DayScreen.h"
#include "game/Helper/FieldHelper.h"
#include "game/Helper/GameControllerLink.h"
#include "game/Helper/LabelHelper.h"
#include "game/Helper/PopupIncidentHelper.h"
#include "game/Helper/PopupTriggerIncidentHelper.h"
#include "game/Helper/SliderHelper.h"

namespace Tamarind::Controller {

using engine::Log;
using Helper::DayScreen;

namespace {
// The music clips' lengths: the loop switches clips after each.
constexpr double kNormalClipSeconds = 150;
constexpr double kBattleClipSeconds = 90;
constexpr double kIconUpdateDelay = 0.1;

void PlaySound(const char* cue) {
    engine::Audio::Current().PlaySound(cue);
}
}  // namespace

// Wires the scene to the controller. The screen binds its own node pointers first, because the
// lines below read s.field, s.instruction and the icons from it. The pointers refer to nodes of
// the scene and may be null when a layout lacks a part.
void GameController::AttachScreen(engine::ui::Node& root) {
    auto& s = *screen_;
    s.Attach(root);
    // A root that already carries a PlayerSource keeps it, so no second link is attached beside
    // it.
    if (!root.GetComponent<Helper::PlayerSource>())
        root.AttachComponent(std::make_shared<Helper::GameControllerLink>(*this));
    noticeHelper.AttachView(root.Find("Notice/Panel"), root.FindAs<engine::ui::Label>("Notice/Panel/Text"),
                            root.Find("Notice/Mask"));
    trigger_->AttachView(root.Find("Trigger"));
    field_->AttachView(s.field);
    incidentPopup_->AttachView(root.Find("Popup/Window/Incident"));
    // The incident window does not go through RegisterPopup, so it joins popupViews here;
    // otherwise ClosePopup would leave it showing.
    if (incidentPopup_->view()) s.popupViews.push_back(incidentPopup_->view());
    // Both effects call RefreshBars through this hook, which is why PlayBarEffect itself never
    // updates the bars.
    s.healthEffect.refresh = s.energyEffect.refresh = [this] { RefreshBars(); };

    // A path that finds no button is skipped silently, so a layout may leave out buttons.
    auto bind = [&root](const char* path, std::function<void()> call) {
        if (auto* button = root.FindAs<engine::ui::Button>(path)) button->onClick = std::move(call);
    };
    bind("Locations/Office/ActionPanel/Hea", [this] { OfficeHea(); });
    bind("Locations/Office/ActionPanel/Practice", [this] { OfficePractice(); });
    bind("Locations/Office/ActionPanel/Entertain", [this] { OfficeEntertain(); });
    bind("Locations/Office/ActionPanel/Social", [this] { OfficeSocial(); });
    bind("Locations/Office/ActionPanel/Leave", [this] { OfficeLeave(); });
    bind("Locations/Office/ActionPanel/Task", [this] { OpenTask(); });
    bind("Locations/Office/ActionPanel/Challenge", [this] { OpenChallenge(); });
    bind("Locations/Office/ActionPanel/Field", [this] { GoField(); });
    bind("Locations/Home/ActionPanel/Rest", [this] { HomeRest(); });
    bind("Locations/Home/ActionPanel/Entertainment", [this] { OpenHomeHea(); });
    bind("Locations/Home/ActionPanel/Learning", [this] { OpenLearning(); });
    bind("Locations/Home/ActionPanel/Equipment", [this] { OpenEquipment(); });
    bind("Locations/Home/ActionPanel/Book", [this] { OpenBook(); });
    bind("Locations/Home/ActionPanel/Field", [this] { GoField(); });
    bind("Locations/Field/Contest", [this] { OpenContest(); });
    bind("Locations/Field/Chapter", [this] { OpenChapter(); });
    bind("TopBar/Pvp", [this] { RequestPvpBattle(); });
    bind("TopBar/Status", [this] { OpenStatus(nullptr); });
    bind("TopBar/History", [this] { OpenNoticeHistory(); });
    bind("TopBar/Instruction", [this] { OpenInstruction(); });
    bind("Bars", [this] { DisplayBarValues(); });
    bind("Opening/Tap", [this] { ChangeOpeningSlide(); });
    bind("Ending/Finale/Exit", [this] { ExitToMainMenu(); });
    // The close buttons call the same methods as the top bar ones: each method is a toggle that
    // closes its panel when the panel is up.
    bind("Instruction/Close", [this] { OpenInstruction(); });
    bind("History/Close", [this] { OpenNoticeHistory(); });
    for (const auto& key : DayScreen::IconKeys()) {
        if (auto* icon = s.Icon(key); icon && icon->icon)
            if (auto* button = dynamic_cast<engine::ui::Button*>(icon->icon->Find("Tap")))
                button->onClick = [this, key] { DisplayIcon(key); };
    }
    if (screen_->instruction) screen_->instruction->opacity = 0;
    SetDisableMask(false);
    dayPopups_ = std::make_shared<Helper::DayPopups>(*this, root);
}

// Walks the whole node tree with an explicit stack instead of recursion and initialises the bound
// labels and sliders. A node's own components come before those of its children; siblings are
// visited last to first.
void GameController::InitBoundViews() {
    if (!screen_->root) return;
    std::vector<engine::ui::Node*> pending{screen_->root};
    while (!pending.empty()) {
        engine::ui::Node* node = pending.back();
        pending.pop_back();
        for (const auto& component : node->components())
            if (auto* label = dynamic_cast<Helper::LabelHelper*>(component.get())) {
                label->Init();
            } else if (auto* slider = dynamic_cast<Helper::SliderHelper*>(component.get())) {
                slider->Init();
            }
        for (const auto& child : node->children()) pending.push_back(child.get());
    }
}

// ---- the popup slot ----

void GameController::RegisterPopup(const std::string& name, engine::ui::Node* view,
                                   std::function<void(const PopupArgs&)> init) {
    // A null view is allowed: the popup then has only its init, which still runs once the slot is
    // open. A view is also listed in popupViews, the list ClosePopup rewinds and hides.
    popups_[name] = {view, std::move(init)};
    if (view) screen_->popupViews.push_back(view);
}

// True from the first moment of the opening animation to the last of the closing one, so a window
// on its way out still occupies the slot.
bool GameController::PopupOpen() const {
    return popupShown_;
}

// Opens the single popup slot. Content is supplied through openPopupCallBack, which must be set
// before the call and runs only when the opening animation is over. With the slot taken the call
// does nothing.
void GameController::OpenPopup(bool defaultBackground) {
    if (popupShown_) return;
    auto& s = *screen_;
    DayScreen::Show(s.popupBackground, defaultBackground);
    popupShown_ = true;
    // Until the animation ends the popup counts as shown but not ready, and waiting() reports
    // Nothing.
    popupReady_ = false;
    DayScreen::Show(s.popupRoot, true);
    DayScreen::Show(s.popupMask, true);
    s.popupOpen.PlayForward();
    PlaySound("open");
    After(DayScreen::LongestOr(s.popupOpen, DayScreen::kPopupOpen), [this] {
        popupReady_ = true;
        // The callback is moved out and the member cleared before it runs, so a callback that sets
        // a new opener does not have it wiped afterwards. A moved-from std::function has no
        // guaranteed state, hence the explicit nullptr.
        auto open = std::move(openPopupCallBack);
        openPopupCallBack = nullptr;
        if (open) open();
        pressedAction = false;
    });
}

// Plays the opening animation backwards and frees the slot when it ends. The press guard drops at
// once, even with nothing open: an opener deferred by a guarded press checks that guard again when
// it runs, and would give up if it were still raised.
void GameController::ClosePopup() {
    pressedAction = false;
    // A second close during the closing animation is ignored, so the close callback runs once per
    // closing.
    if (!popupShown_ || popupClosing_) return;
    auto& s = *screen_;
    popupClosing_ = true;
    s.popupOpen.PlayReverse();
    PlaySound("back");
    After(DayScreen::LongestOr(s.popupOpen, DayScreen::kPopupOpen), [this] {
        auto& s = *screen_;
        // The slot does not record which view is up, so each listed view is rewound and hidden.
        // The rewind leaves the tweens at their start for the next showing.
        for (engine::ui::Node* view : s.popupViews) {
            for (auto* tween : view->Tweens()) tween->ResetToBeginning();
            view->Hide();
        }
        for (engine::ui::Node* node :
             {s.popupBackground, s.officeBackground, s.fieldBackground, s.popupRoot, s.popupMask})
            DayScreen::Show(node, false);
        // The flags fall before the close callback runs. A deferred opener tests popupShown_, and
        // if it were still set it would only queue itself again instead of opening.
        popupShown_ = popupReady_ = popupClosing_ = false;
        // Kept in a local because the flag must be down before the callback, which may open the
        // next window; the incident is then told last.
        const bool incident = incidentOpen_;
        incidentOpen_ = false;
        auto close = std::move(closePopupCallBack);
        closePopupCallBack = nullptr;
        if (close) close();
        pressedAction = false;
        // An incident closed by someone else still continues the day.
        if (incident) incidentPopup_->OnClosedEarly();
    });
}

// Opens a popup by name, or defers it until the current one has closed. Guarded callers take the
// press guard here; a caller that already holds it, such as OpenStatus, passes false, or its own
// flag would turn it away.
void GameController::OpenRegisteredPopup(const std::string& name, const PopupArgs& args, bool guarded) {
    if (guarded) {
        if (pressedAction) return;
        pressedAction = true;
    }
    auto it = popups_.find(name);
    if (it == popups_.end() || !it->second.init) {
        Log::Error("Popup: no popup '{}' is registered; nothing opens", name);
        // Nothing will open to release the guard later, so it is released here; otherwise further
        // guarded presses would be ignored.
        pressedAction = false;
        return;
    }
    if (popupShown_) {
        // There is room for one deferred opener: a later request replaces the earlier one. The
        // arguments are captured by value because they are used after this call has returned.
        closePopupCallBack = [this, name, args, guarded] { OpenRegisteredPopup(name, args, guarded); };
        return;
    }
    // The name is looked up again when the animation ends, so the callback holds no iterator that
    // could have gone stale meanwhile. The view is shown and its tweens restarted before init
    // fills it.
    openPopupCallBack = [this, name, args] {
        auto found = popups_.find(name);
        if (found == popups_.end()) return;
        if (engine::ui::Node* view = found->second.view) {
            view->Show();
            for (auto* tween : view->Tweens()) tween->Restart(true);
        }
        found->second.init(args);
    };
    OpenPopup(true);
}

// In battle the request goes to the battle's own status view, with the fighting record if there is
// one. Outside it, the guard is taken here, ahead of the deferral, so repeated presses do not
// queue again.
void GameController::OpenStatus(std::shared_ptr<Data::Player> of) {
    if (inBattle_) {
        OpenBattleStatus(battleSelf_ ? battleSelf_ : player);
        return;
    }
    if (pressedAction) return;
    pressedAction = true;
    // Deferred, it shows the player current by then.
    if (popupShown_) {
        closePopupCallBack = [this] { OpenStatus(nullptr); };
        return;
    }
    OpenRegisteredPopup("status", {{}, of ? of : player}, false);
}

// ---- back key, panels ----

void GameController::OnBack() {
    if (!player) return;
    // The back key has three outcomes. A popup closes, unless it is an incident, which falls
    // through to the quit question. A press while that question is showing quits. Otherwise the
    // question is put.
    if (popupShown_ && !incidentOpen_) {
        ClosePopup();
    } else if (noticeHelper.isPlaying && isPaused) {
        Log::Info("GameController: quit by the back key");
        if (quitApplication) quitApplication();
    } else {
        // isPaused marks that the quit question was asked, so another notice that happens to be
        // playing does not make the back key quit. It is cleared when the notice calls back, which
        // cancels the request.
        isPaused = true;
        // The seconds played are stored before the question, since the next press may end the
        // program.
        SaveServerTimeToPlayerPref();
        noticeHelper.StartNotice("quit", [this] { isPaused = false; });
    }
}

// Toggles the instruction panel. The page is looked up on each call, so a changed instructionPage
// takes effect at the next opening.
void GameController::OpenInstruction() {
    auto& s = *screen_;
    engine::ui::Node* page = s.instruction ? s.instruction->Find(s.instructionPage) : nullptr;
    if (instructionShown_) {
        PlaySound("back");
        instructionShown_ = false;
        After(DayScreen::kFade, [this] {
            if (screen_->instruction) {
                screen_->instruction->opacity = 0;
                screen_->instruction->Hide();
            }
        });
        return;
    }
    PlaySound("open");
    instructionShown_ = true;
    if (s.instruction) {
        s.instruction->opacity = 1;
        s.instruction->Show();
        // Only children whose names begin with "teaching" are pages and get switched; other
        // children, such as the close button, stay as they are. If the page was not found, no page
        // is shown.
        for (const auto& child : s.instruction->children())
            if (child->name.rfind("teaching", 0) == 0) child->SetShown(child.get() == page);
    }
}

// Toggles the history panel. The text is built anew on each opening, so it holds the notices up to
// that moment but does not grow while the panel is up.
void GameController::OpenNoticeHistory() {
    auto& s = *screen_;
    if (historyShown_) {
        PlaySound("back");
        historyShown_ = false;
        After(DayScreen::kFade, [this] { DayScreen::Show(screen_->history, false); });
        return;
    }
    PlaySound("open");
    historyShown_ = true;
    std::string text;
    for (const auto& row : noticeHelper.InitNoticeHistoryTable()) {
        // substr(1, 6) drops the leading character and anything after the six digits: "#FF8800FF"
        // becomes "[FF8800]●[-] ". The tags enclose just the bullet, leaving the time and text in
        // the label's own colour.
        const std::string marker = row.marker ? "[" + row.marker->ToHex().substr(1, 6) + "]●[-] " : "● ";
        text += marker + row.time + "  " + row.text + "\n";
    }
    DayScreen::SetText(s.historyText, text);
    DayScreen::Show(s.history, true);
}

void GameController::StartComingSoonNotice() {
    PlaySound("confirm");
    noticeHelper.StartNotice("comingSoon");
}

// ---- icons ----

int GameController::GetIconRangeIndex(const std::string& key) const {
    // With no player the lowest range is answered, so callers still get a usable index.
    if (!player) return 1;
    const Data::Player& p = *player;
    int v = 0;
    if (key == "workExperience")
        v = p.workExperiencePercent();
    else if (key == "workPerformance")
        v = p.workPerformance();
    else if (key == "workRelation")
        v = p.workRelation();
    else if (key == "mood")
        v = p.mood();
    else if (key == "fitness")
        v = p.fitness();
    else if (key == "workExistence")
        v = p.workExistence();
    else
        v = p.Get<int>(key);
    // Twenty points make a range: 0 to 19 gives 1, 45 gives 45 / 20 + 1 = 3, and 80 gives 5. A
    // value of 100 would give 6, so the result is capped at 5.
    return std::min(5, v / 20 + 1);
}

const Data::Notice* GameController::GetIconNotice(const std::string& key) const {
    return GetIconNotice(key, GetIconRangeIndex(key));
}

// The notice id is the key followed by the range, so a mood of 45 looks up "mood3". Null means the
// notices are not loaded or have no such entry; callers must allow for it.
const Data::Notice* GameController::GetIconNotice(const std::string& key, int rangeIndex) const {
    return notices ? notices->GetNoticeById(key + std::to_string(rangeIndex)) : nullptr;
}

void GameController::UpdateIcons(bool isEndDay) {
    After(kIconUpdateDelay, [this, isEndDay] { UpdateIconStep(0, isEndDay); });
}

// Goes through the icons one change at a time. Unchanged icons are passed over within the loop; a
// changed one ends the call and schedules the next step, so the animations follow each other
// instead of overlapping.
void GameController::UpdateIconStep(size_t index, bool isEndDay) {
    if (!player) return;
    auto& icons = screen_->icons;
    while (index < icons.size()) {
        // The index advances before the step is scheduled, so the next step starts at the
        // following icon and does not repeat this one.
        auto& [key, icon] = icons[index++];
        const int range = GetIconRangeIndex(key);
        // Notices belong to the end of the day only. The raw pointer is captured by the icon's
        // callback, so the notice must stay valid until the animation has finished.
        const Data::Notice* notice = isEndDay ? GetIconNotice(key, range) : nullptr;
        const bool changed = icon->SetIconSprite(range, [this, notice] {
            if (notice) noticeHelper.StartNotice(notice, 0, {}, {}, 0);
        });
        if (!changed) continue;
        // An icon with a notice holds the chain for the notice's time, one without for just its
        // own animation.
        const double wait = notice ? noticeHelper.waitseconds : icon->IconAnimationTime();
        After(wait, [this, index, isEndDay] { UpdateIconStep(index, isEndDay); });
        return;
    }
    // The end of the day continues from here, even if no icon changed. When the last icon did
    // change, one more step is scheduled with the index at the end, and it comes straight to this
    // line.
    if (isEndDay) EndingAction();
}

void GameController::SetIconsLongTermEffect() {
    if (!player) return;
    if (auto* icon = screen_->Icon("mood")) icon->SetLongTerm(player->daysFullMood() > 0);
    if (auto* icon = screen_->Icon("fitness")) icon->SetLongTerm(player->daysFullFitness() > 0);
    if (auto* icon = screen_->Icon("workRelation")) icon->SetLongTerm(player->daysFullWorkRelation() > 0);
}

// All icons share one flag, so a tap is ignored until the notice of the previous tap has called
// back.
void GameController::DisplayIcon(const std::string& key) {
    if (!player || !iconsClickable_) return;
    iconsClickable_ = false;
    std::string replace;
    // The icon's range comes from a percentage, so the notice is given the raw figures too, for
    // instance "120/300". A missing position gives 0 as the second number.
    if (key == "workExperience") {
        const Data::WorkPosition* position =
            positions ? positions->GetByLevel(player->workPosition()) : nullptr;
        replace = std::to_string(player->workExperience()) + "/" +
                  std::to_string(position ? position->workExperience() : 0);
    }
    noticeHelper.StartNotice(
        GetIconNotice(key), [this] { iconsClickable_ = true; }, replace, 0);
}

// The bars have a flag of their own, so an open icon notice does not block them here.
void GameController::DisplayBarValues() {
    if (!player || !barsClickable_) return;
    barsClickable_ = false;
    const Data::Player& p = *player;
    const std::string text =
        fmt::format("血氣 ({}/{})  精神 ({}/{})", p.health(), p.healthMax(), p.energy(), p.energyMax());
    noticeHelper.StartNotice(
        "default", [this] { barsClickable_ = true; }, text, 0);
}

// ---- bars ----

void GameController::RefreshBars() {
    auto& s = *screen_;
    // Headless play has no bars: skip the reads (energy is a preference read).
    if (!player || !(s.healthFill || s.energyFill || s.manaFill || s.healthText || s.energyText || s.manaText)) return;
    const Data::Player& p = *player;
    // Yields the filled share, between 0 and 1: 30 of 120 gives 0.25, and 130 of 120 is held at 1.
    // A maximum of zero or less gives an empty bar and avoids the division.
    auto fraction = [](int value, int full) {
        return full > 0 ? std::clamp(static_cast<float>(value) / static_cast<float>(full), 0.0f, 1.0f) : 0.0f;
    };
    if (s.healthFill) s.healthFill->SetValue(fraction(p.health(), p.healthMax()));
    if (s.energyFill) s.energyFill->SetValue(fraction(p.energy(), p.energyMax()));
    // The mana bar is up only for a battle; in PvP another record fights and the bar keeps what
    // the battle start set.
    if (s.manaBar && s.manaBar->shown() && !battleSelf_) {
        if (s.manaFill) s.manaFill->SetValue(fraction(p.mana(), p.manaMax()));
        DayScreen::SetText(s.manaText, fmt::format("{}/{}", p.mana(), p.manaMax()));
    }
    DayScreen::SetText(s.healthText, fmt::format("{}/{}", p.health(), p.healthMax()));
    DayScreen::SetText(s.energyText, fmt::format("{}/{}", p.energy(), p.energyMax()));
}

void GameController::PlayBarEffect() {
    screen_->healthEffect.Play();
    screen_->energyEffect.Play();
}

// ---- timed view effects ----

void GameController::SetDisableMask(bool shown) {
    // waiting() reads the flag, not the mask, so input counts as blocked even on a screen without
    // a mask node.
    inputBlocked_ = shown;
    DayScreen::Show(screen_->disableMask, shown);
}

void GameController::OpenStartDayEffect(std::function<void()> callback) {
    auto& s = *screen_;
    s.dayChange.PlayForward();
    After(DayScreen::LongestOr(s.dayChange, DayScreen::kDayChange), [this, callback = std::move(callback)] {
        // The player may have gone while the effect ran; the day is then dropped and the callback
        // does not run.
        if (!player) return;
        const int day = player->day();
        // Day 2 asks for "playingGuide02" and day 30 for "playingGuide30"; the callback then waits
        // for the notice. On other days, or without the intro, it runs at once.
        if (playIntro && day >= 2 && day <= 30) {
            noticeHelper.StartNotice(fmt::format("playingGuide{:02d}", day), callback);
        } else if (callback) {
            callback();
        }
    });
}

// Unlike the start of the day, nothing checks the player here when the delay ends, so the callback
// has to cope with a missing one itself.
void GameController::OpenEndDayEffect(std::function<void()> callback) {
    auto& s = *screen_;
    s.dayChange.PlayReverse();
    After(DayScreen::LongestOr(s.dayChange, DayScreen::kDayChange), std::move(callback));
}

void GameController::OpenResetLocationEffect(std::function<void()> onProcessing,
                                             std::function<void()> onFinish) {
    // Runs in two halves of equal length, so the change takes twice `longest`. onProcessing runs
    // at the turning point between them, and onFinish after the second half.
    auto& s = *screen_;
    SetDisableMask(true);
    s.locationChange.PlayReverse();
    const double longest = DayScreen::LongestOr(s.locationChange, DayScreen::kLocationChange);
    After(longest, [this, longest, onProcessing = std::move(onProcessing), onFinish = std::move(onFinish)] {
        if (!player) return;
        if (onProcessing) onProcessing();
        screen_->locationChange.PlayForward();
        After(longest, [this, onFinish] {
            // Input stays masked until no notice is playing, while onFinish does not wait for
            // that. The press guard drops after onFinish, so a guarded press inside it is still
            // refused.
            noticeHelper.WhenIdle([this] { SetDisableMask(false); });
            if (onFinish) onFinish();
            pressedAction = false;
        });
    });
}

// `seconds` is the delay before the fade, not its length. Covering takes 0.01 seconds, practically
// a cut; uncovering takes a full second. Both share the same tweens, so the duration is set each
// time.
void GameController::BlackMask(bool press, double seconds) {
    After(seconds, [this, press] {
        auto& s = *screen_;
        if (press) {
            DayScreen::Show(s.blackMask, true);
            for (auto* tween : s.blackMaskFade.tweens()) tween->duration = 0.01;
            s.blackMaskFade.PlayReverse();
        } else {
            for (auto* tween : s.blackMaskFade.tweens()) tween->duration = 1.0;
            s.blackMaskFade.PlayForward();
        }
    });
}

// ---- music ----

void GameController::CancelInvokeBgSound() {
    // The list also holds ids of switches that have already fired; it is emptied only here.
    for (const engine::CallId id : bgSwitches_) Rt().Cancel(id);
    bgSwitches_.clear();
}

void GameController::PlayBgSound() {
    auto& audio = engine::Audio::Current();
    // Battle is tested first, so a fight on the field gets the battle music and not the field's.
    const std::string view = inBattle_                      ? "battle"
                             : location == Locations::Field ? "field"
                             : location == Locations::Home  ? "home"
                                                            : "office";
    const bool normal = view == "home" || view == "office";
    // Home and office share their music, so going from one to the other lets the running clip and
    // its pending switch continue. lastBg then keeps the earlier of the two names, which this test
    // treats alike.
    if (normal && (lastBg == "home" || lastBg == "office")) return;
    lastBg = view;
    audio.StopMusic();
    // A switch left pending from the old loop would later replace the new music with its own clip.
    CancelInvokeBgSound();
    if (view == "field") {
        audio.PlayMusic("field", true);
    } else if (normal) {
        PlayNormalBgSound1();
    } else {
        PlayBattleBgSound1();
    }
}

// The two normal clips alternate: each start books the other 150 seconds later. The id is kept so
// that PlayBgSound can break the chain.
void GameController::PlayNormalBgSound1() {
    engine::Audio::Current().PlayMusic("normal1", false);
    bgSwitches_.push_back(Rt().After(&dayFlows_, kNormalClipSeconds, [this] { PlayNormalBgSound2(); }));
}

void GameController::PlayNormalBgSound2() {
    engine::Audio::Current().PlayMusic("normal2", false);
    bgSwitches_.push_back(Rt().After(&dayFlows_, kNormalClipSeconds, [this] { PlayNormalBgSound1(); }));
}

void GameController::PlayBattleBgSound1() {
    // The chain also ends by itself: a switch that fires after the battle plays nothing and books
    // no successor.
    if (!inBattle_) return;
    engine::Audio::Current().PlayMusic("battle1", false);
    bgSwitches_.push_back(Rt().After(&dayFlows_, kBattleClipSeconds, [this] { PlayBattleBgSound2(); }));
}

void GameController::PlayBattleBgSound2() {
    if (!inBattle_) return;
    engine::Audio::Current().PlayMusic("battle2", false);
    bgSwitches_.push_back(Rt().After(&dayFlows_, kBattleClipSeconds, [this] { PlayBattleBgSound1(); }));
}

// ---- what the day waits for ----

GameController::Waiting GameController::waiting() const {
    // The order of the tests decides which state wins: the ending is answered before a playing
    // notice is considered, and a shown trigger before an open popup.
    if (!player) return Waiting::Nothing;
    if (finale_) return Waiting::Finale;
    if (ending_) return endingTappable_ ? Waiting::Ending : Waiting::Nothing;
    if (noticeHelper.isPlaying) return Waiting::Nothing;
    if (trigger_->shown && trigger_->action) return Waiting::Trigger;
    if (popupShown_) {
        // An ordinary popup reports Nothing; only a fully open incident waits for the player,
        // first for an option and then on its result.
        if (!popupReady_ || popupClosing_ || !incidentOpen_) return Waiting::Nothing;
        if (incidentPopup_->resultShown) return Waiting::Result;
        if (incidentPopup_->optionsShown && !incidentPopup_->choiceMask) return Waiting::Option;
        return Waiting::Nothing;
    }
    // An action is awaited only when no flow holds the day; each flag here stands for one that
    // will let go by itself.
    if (pressedAction || inputBlocked_ || dayEnding_ || openingRunning_ || inBattle_) return Waiting::Nothing;
    return Waiting::Action;
}

void GameController::RecordInJournal(const std::string& text) {
    // Before AttachScreen has built dayPopups_ there is no journal, and the text is dropped.
    if (dayPopups_) dayPopups_->journal().Record(text);
}

}  // namespace Tamarind::Controller
