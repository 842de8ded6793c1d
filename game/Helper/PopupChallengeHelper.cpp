/*
 * Lists the challenges with a completed/total header, and trades experience for a random incident
 * from the chosen challenge's pool. Refresh clears both counters and the row filler counts them up
 * again, so the header is a by-product of filling the table. OnSelect checks the price and level,
 * takes the experience, draws the incident and chains the office action and the day's end behind
 * it.
 */
#include "game/Helper/PopupChallengeHelper.h"

#include "game/Controller/GameController.h"
#include "game/Helper/ButtonSoundController.h"
#include "game/Helper/TableHelper.h"

namespace Tamarind::Helper {

using Controller::GameController;

void PopupChallengeHelper::Init(std::function<void()> callback) {
    OnFinishPopup = std::move(callback);
    selected_ = false;
    ShowView();
    Refresh();
}

void PopupChallengeHelper::Refresh() {
    // The counters must be cleared before the table is filled, since each row adds to them; a
    // second fill without this would count the same challenges twice. The header is redrawn at
    // once so that it shows zeros even if there is no table or content.
    challengesTotal = challengesCompleted = 0;
    RefreshMeta();
    TableHelper* table = TableAt("Scroll/List");
    if (!table || !GameController::challenges) return;
    table->Init(
        GameController::challenges->collection,
        [this](Data::Model& record, const Labels& labels, const Buttons& buttons, const Objects& objects,
               engine::ui::Node& entry) { OnTableEntryInit(record, labels, buttons, objects, entry); });
}

void PopupChallengeHelper::RefreshMeta() {
    SetText("Header/Total", std::to_string(challengesTotal));
    SetText("Header/Completed", std::to_string(challengesCompleted));
    SetBar(NodeAt("Header/ProgressBar"), challengesCompleted, challengesTotal);
}

void PopupChallengeHelper::OnTableEntryInit(Data::Model& record, const Labels& labels, const Buttons& buttons,
                                            const Objects& objects, engine::ui::Node&) {
    const Data::Challenge challenge(record.jsonNode);
    const int level = player().Get<int>("challenges." + challenge.id() + ".level");
    SetText(At(labels, 0), challenge.name());
    ++challengesTotal;
    // Locked wins over finished: a position too low shows the lock.
    if (player().workPosition() < challenge.workPosition()) {
        // A locked challenge has already been added to the total but is never added to the
        // completed ones: one locked, one open and one finished row give 1 of 3.
        SetText(At(labels, 1), challenge.lockMessage());
        SetShown(At(buttons, 0), false);
        SetShown(At(objects, 0), false);
        SetShown(At(objects, 1), false);
    } else if (level < challenge.maxLevel()) {
        SetText(At(labels, 1), challenge.description());
        SetText(At(labels, 2), std::to_string(challenge.experience()));
        SetShown(At(buttons, 0), true);
        OnClick(At(buttons, 0), [this, challenge] { OnSelect(challenge); });
        SetShown(At(objects, 0), true);
        SetShown(At(objects, 1), false);
    } else {
        SetText(At(labels, 1), challenge.description());
        SetShown(At(buttons, 0), false);
        SetShown(At(objects, 0), false);
        SetShown(At(objects, 1), true);
        ++challengesCompleted;
    }
    // Redrawn after every row, so the header is right after the last one without a separate
    // end-of-fill step.
    RefreshMeta();
}

void PopupChallengeHelper::OnSelect(const Data::Challenge& challenge) {
    ButtonSoundController::PlayBtnOK2();
    if (selected_) return;
    if (RefuseWithoutEnergy()) return;
    Data::Player& p = player();
    if (p.experience() < challenge.experience()) {
        Notice("insufficientExperience");
        return;
    }
    // The level is read again from the player, because the row's button was set up from the level
    // at fill time.
    if (p.Get<int>("challenges." + challenge.id() + ".level") >= challenge.maxLevel()) {
        Notice("maxLevel");
        return;
    }
    // Nothing has been spent up to here, so a refused choice leaves the popup usable; from here on
    // further clicks are ignored until the next Init.
    selected_ = true;
    p.SetExperience(p.experience() - challenge.experience());
    SetShown(view(), false);
    auto& game = controller();
    // Stays empty when there is no incident content; a draw without a result is handled below by
    // going straight to the end of the day.
    std::vector<Data::Incident> pool;
    if (GameController::challengeIncidents)
        for (const auto& incident : GameController::challengeIncidents->collection)
            if (incident.pool() == challenge.pool()) pool.push_back(incident);
    const auto drawn = game.DrawIncident(
        pool, [](const Data::Incident& incident) { return incident.rate(); }, "challengeIncidents.");
    Journal("挑戰「" + challenge.name() + "」" + (drawn ? "：" + drawn->name() : std::string()));
    p.SetLastAction(17);
    RunFinish();
    // Captures the controller and not this helper, because it may run after the popup has closed,
    // when the incident is over.
    auto endOfDay = [&game] { game.OfficeAction([&game] { game.EndDay(); }); };
    if (drawn) {
        game.OpenTriggerIncident(*drawn, endOfDay);
    } else {
        endOfDay();
    }
    game.ClosePopup();
}

}  // namespace Tamarind::Helper
