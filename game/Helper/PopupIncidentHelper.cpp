/*
 * Runs one incident from the choice of an option to the continuation of the day. Init builds a
 * button per option; a click locks the choice, plays the fades and, after a delay and perhaps an
 * ad, reaches OnOptionSelectedAfterEffect. That either applies the option's operations at once and
 * waits for the confirm button, or starts a battle whose callbacks apply them. The public flags
 * hold the state, and Apply copies them to the view. The concluded flag tells an orderly end from
 * a popup that closed too soon.
 */
#include "game/Helper/PopupIncidentHelper.h"

#include <algorithm>

#include "engine/audio/Audio.h"
#include "engine/log/Log.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Panel.h"
#include "game/Controller/GameController.h"
#include "game/Helper/DayScreen.h"

namespace Tamarind::Helper {

namespace {
constexpr double kRowFade = 0.3;
constexpr double kChosenRowDelay = 1.0;
// Height plus gap gives a pitch of 110, the same 110 per row that RowSlideStart uses in the
// header; change them together.
constexpr float kRowHeight = 100;
constexpr float kRowGap = 10;
}  // namespace

PopupIncidentHelper::~PopupIncidentHelper() {
    // Delayed calls from CheckShowAd capture this, so they must not outlive the helper.
    engine::Runtime::Current().StopAll(this);
}

// Keeps raw pointers into the view, so they hold only as long as its nodes do; a new view has to
// be attached again.
void PopupIncidentHelper::AttachView(engine::ui::Node* view) {
    view_ = view;
    if (!view_) return;
    title_ = view_->FindAs<engine::ui::Label>("Title");
    description_ = view_->FindAs<engine::ui::Label>("Description");
    optionsPane_ = view_->Find("Options");
    choiceMask_ = view_->Find("ChoiceMask");
    resultPane_ = view_->Find("Result");
    resultTitle_ = view_->FindAs<engine::ui::Label>("Result/Title");
    resultDescription_ = view_->FindAs<engine::ui::Label>("Result/Description");
    if (auto* confirm = view_->FindAs<engine::ui::Button>("Result/Confirm"))
        confirm->onClick = [this] { OnResultConfirmed(); };
}

// The flags and texts are the source of truth: change them first, then call this to bring the view
// in line.
void PopupIncidentHelper::Apply() {
    DayScreen::Show(optionsPane_, optionsShown);
    DayScreen::Show(resultPane_, resultShown);
    DayScreen::Show(choiceMask_, choiceMask);
    DayScreen::SetText(resultTitle_, resultTitle);
    DayScreen::SetText(resultDescription_, resultDescription);
}

void PopupIncidentHelper::FadeIn() {
    if (!view_) return;
    view_->Show();
    for (auto* tween : view_->Tweens()) tween->Restart(true);
}

void PopupIncidentHelper::ShowResult() {
    concluded = false;
    optionsShown = false;
    resultShown = true;
    choiceMask = false;
    Apply();
    FadeIn();
}

void PopupIncidentHelper::Init(const Data::Incident& shown, std::function<void()> callback) {
    OnFinishPopup = std::move(callback);
    incident = shown;
    // From here until a confirmation or a battle, OnClosedEarly treats a closing popup as
    // premature.
    concluded = false;
    controller_.SetDisableMask(false);
    optionsShown = true;
    resultShown = false;
    choiceMask = false;
    resultTitle.clear();
    resultDescription.clear();
    DayScreen::SetText(title_, shown.name());
    DayScreen::SetText(description_, shown.description());
    options = shown.ListedOptions();
    BuildRows();
    Apply();
}

// Rows are added in option order after clearing the pane, so a child's index equals its row;
// OnOptionSelected relies on that.
void PopupIncidentHelper::BuildRows() {
    if (!optionsPane_) return;
    optionsPane_->ClearChildren();
    const float width = optionsPane_->size.x;
    for (size_t i = 0; i < options.size(); ++i) {
        const int row = static_cast<int>(i);
        auto& button = optionsPane_->Add<engine::ui::Button>("Option" + std::to_string(row + 1));
        button.size = {width, kRowHeight};
        const engine::ui::Vec2 rest{0, row * (kRowHeight + kRowGap)};
        button.position = rest;
        button.color = engine::ui::Color{0.16f, 0.2f, 0.28f, 1};
        auto& caption = button.Add<engine::ui::Label>("Caption");
        caption.stretch = true;
        caption.fontSize = 30;
        caption.hAlign = caption.vAlign = engine::ui::Label::Align::Center;
        caption.SetText(options[i].description());
        auto& slide = button.AddTween(engine::ui::Tween::Kind::Position);
        slide.name = "slide";
        // The start offset cancels the row's position: row 2 rests at 220 and starts at 220 - 280
        // = -60, as do the others, so the rows fan out from one spot.
        slide.SetFrom(engine::ui::Vec2{rest.x, rest.y + RowSlideStart(row)}).SetTo(rest).SetTiming(0.3);
        slide.Restart(true);
        auto& fade = button.AddTween(engine::ui::Tween::Kind::Alpha);
        fade.name = "fade";
        // Only prepared here; OnOptionSelected starts it once a choice is made.
        fade.SetFrom(1.0f).SetTo(0.0f).SetTiming(kRowFade);
        const Data::IncidentOption option = options[i];
        button.onClick = [this, option, row] { OnOptionSelected(option, row); };
    }
}

void PopupIncidentHelper::OnOptionSelected(const Data::IncidentOption& entry, int row) {
    if (choiceMask) return;  // one choice per incident
    choiceMask = true;
    Apply();
    engine::Audio::Current().PlaySound("confirm");
    // Without an options pane the wait falls back to 0.3 + 1.0 = 1.3; otherwise the longest row
    // fade decides it.
    double longest = kRowFade + kChosenRowDelay;
    if (optionsPane_) {
        longest = 0;
        for (size_t i = 0; i < optionsPane_->children().size(); ++i) {
            auto& rowNode = *optionsPane_->children()[i];
            engine::ui::Tween* fade = rowNode.FindTween("fade");
            if (!fade) continue;
            if (static_cast<int>(i) == row) {
                if (auto* slide = rowNode.FindTween("slide")) slide->Restart(false);
                // The chosen row gets a delay before its fade, so it stays visible while the
                // others go.
                fade->delay = kChosenRowDelay;
            }
            fade->Restart(true);
            longest = std::max(longest, fade->TotalTime());
        }
    }
    CheckShowAd(entry, longest);
}

void PopupIncidentHelper::CheckShowAd(const Data::IncidentOption& entry, double waitseconds) {
    if (resultPane_)
        for (auto* tween : resultPane_->Tweens()) tween->ResetToBeginning();
    // The entry is captured by value because the call runs later, when the caller's reference may
    // be gone.
    engine::Runtime::Current().After(this, waitseconds, [this, entry] {
        if (entry.showAd() && controller_.requestRewardedAd) {
            controller_.requestRewardedAd([this, entry] { OnOptionSelectedAfterEffect(entry); });
        } else {
            OnOptionSelectedAfterEffect(entry);
        }
    });
}

void PopupIncidentHelper::OnOptionSelectedAfterEffect(const Data::IncidentOption& entry) {
    if (!incident || !controller_.player) return;
    // A copy, since the battle callbacks below use the incident after this method has returned.
    const Data::Incident shown = *incident;
    resultTitle = entry.description();
    resultDescription = entry.result();
    optionsShown = false;
    resultShown = true;
    choiceMask = false;
    Apply();
    if (resultPane_)
        for (auto* tween : resultPane_->Tweens()) tween->Restart(true);
    // Without an opponent the operations run now, and the result pane waits for its confirm
    // button.
    if (entry.npc().empty()) {
        Data::Operation::ExecuteAll(entry.operations(), *controller_.player, shown.variables(), &entry);
        return;
    }
    // Runs when the battle is over, so the player is checked again; the defeat list counts only if
    // it is a JSON array, otherwise the normal operations apply.
    auto apply = [this, shown, entry](bool defeat) {
        if (!controller_.player) return;
        // An option that lists effects for a lost battle uses them then.
        const auto defeatList = defeat ? entry.GetJSON("defeatOperations") : nullptr;
        const bool own = defeatList && defeatList->IsArray();
        Data::Operation::ExecuteAll(own ? entry.defeatOperations() : entry.operations(), *controller_.player,
                                    shown.variables(), &entry);
        controller_.OpenIncidentResult(shown);
    };
    auto finish = [this] {
        // Calls a copy, because the continuation may call Init and replace OnFinishPopup while it
        // is still running.
        auto next = OnFinishPopup;
        if (next) next();
    };
    // Type 3 applies effects after either outcome, type 2 only after a defeat, and other values
    // only after a victory; the remaining outcome goes straight to the continuation.
    switch (entry.resultType()) {
        case 3:
            controller_.victoryCallback = [apply] { apply(false); };
            controller_.defeatCallback = [apply] { apply(true); };
            break;
        case 2:
            controller_.victoryCallback = finish;
            controller_.defeatCallback = [apply] { apply(true); };
            break;
        default:
            controller_.victoryCallback = [apply] { apply(false); };
            controller_.defeatCallback = finish;
            break;
    }
    // Set before the battle starts, so that a popup closing on the way there is not reported by
    // OnClosedEarly.
    concluded = true;
    controller_.GoBattle(entry.npc());
}

void PopupIncidentHelper::OnClosedEarly() {
    if (concluded) return;
    concluded = true;
    engine::Log::Error("Incident {}: the popup closed before the incident was over; the day goes on",
                       incident ? incident->id() : std::string("(none)"));
    controller_.noticeHelper.StartNotice(1, [this] {
        auto next = OnFinishPopup;
        if (next) next();
    });
}

void PopupIncidentHelper::OnResultConfirmed() {
    // Clearing resultShown below makes a second click return here, so the journal gets one entry
    // per shown result.
    if (!resultShown) return;
    concluded = true;
    resultShown = false;
    Apply();
    if (incident) controller_.RecordInJournal(incident->name() + "：" + resultTitle);
    controller_.SetDisableMask(true);
    // Has to be in place before ClosePopup; the continuation then waits for the notice queue's
    // callback.
    controller_.closePopupCallBack = [this] {
        controller_.noticeHelper.StartNotice(1, [this] {
            auto next = OnFinishPopup;
            if (next) next();
        });
    };
    controller_.ClosePopup();
}

}  // namespace Tamarind::Helper
