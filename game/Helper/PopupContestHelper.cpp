/*
 * Lists the contests and runs one paid stage of the chosen one as a battle. OnPurchase takes the
 * fee, leaves a victory and a defeat callback with the controller and starts the battle. Whichever
 * callback runs writes the journal and goes on to OnFinishContest, which closes the popup and ends
 * the day. A victory also runs the contest's level operations first, while a defeat gives no fee
 * back.
 */
#include "game/Helper/PopupContestHelper.h"

#include "engine/text/Format.h"
#include "game/Controller/GameController.h"
#include "game/Helper/ButtonSoundController.h"
#include "game/Helper/TableHelper.h"

namespace Tamarind::Helper {

using Controller::GameController;

void PopupContestHelper::Init(std::function<void()> callback) {
    OnFinishPopup = std::move(callback);
    entered_ = false;
    ShowView();
    Refresh();
}

void PopupContestHelper::Refresh() {
    TableHelper* table = TableAt("Scroll/List");
    if (!table || !GameController::contests) return;
    table->Init(
        GameController::contests->collection,
        [this](Data::Model& record, const Labels& labels, const Buttons& buttons, const Objects& objects,
               engine::ui::Node& entry) { OnTableEntryInit(record, labels, buttons, objects, entry); });
}

void PopupContestHelper::OnTableEntryInit(Data::Model& record, const Labels& labels, const Buttons& buttons,
                                          const Objects& objects, engine::ui::Node&) {
    const Data::Contest contest(record.jsonNode);
    const std::string key = "contests." + contest.id();
    const int n = player().Get<int>(key + ".level");
    const int max = contest.maxLevel();
    SetText(At(labels, 0), contest.name());
    SetBar(At(objects, 0), n, max);
    // The stored id, not the level, tells whether the contest is open to the player: level 0 alone
    // may also be an open contest that has not been won yet.
    if (player().Get<std::string>(key + ".id").empty()) {
        SetText(At(labels, 1), contest.lockedDescription());
        for (size_t i = 0; i < 4; ++i) SetShown(At(objects, i), false);
        SetShown(At(buttons, 0), false);
        return;
    }
    // The level is also the index of the next stage: at level 1 of 3 the row reads "1/3" and
    // offers the stage with LevelPrice(1) and LevelNpc(1).
    if (n < max) {
        SetText(At(labels, 1), contest.description());
        SetText(At(labels, 2), std::to_string(n) + "/" + std::to_string(max));
        SetText(At(labels, 3), engine::text::Grouped(int64_t{contest.LevelPrice(n)}));
        SetShown(At(buttons, 0), true);
        OnClick(At(buttons, 0), [this, contest, n] { OnPurchase(contest, n); });
        SetShown(At(objects, 1), true);
        SetShown(At(objects, 2), false);
        SetShown(At(objects, 3), true);
        return;
    }
    SetText(At(labels, 1), contest.maxLevelDescription());
    SetShown(At(buttons, 0), false);
    SetShown(At(objects, 1), true);
    SetShown(At(objects, 2), true);
    SetShown(At(objects, 3), false);
}

void PopupContestHelper::OnPurchase(const Data::Contest& contest, int level) {
    ButtonSoundController::PlayBtnPurchase();
    if (entered_ || level >= contest.maxLevel()) return;
    if (RefuseWithoutEnergy()) return;
    Data::Player& p = player();
    const int price = contest.LevelPrice(level);
    if (p.cash() < price) {
        Notice("insufficientCash");
        return;
    }
    // Set after the refusals, so these can be retried, and before the battle, so a second click
    // cannot pay for the same stage again.
    entered_ = true;
    Data::Operation::ExecuteAll(contest.operations(), p, contest.variables(), &contest);
    // The cash is read again after the operations, so a change they make to it is kept: 500 with a
    // fee of 200 and an operation adding 50 leaves 350.
    p.SetCash(p.cash() - price);
    auto& game = controller();
    const Data::Player* npc =
        GameController::npcs ? GameController::npcs->GetNpcById(contest.LevelNpc(level)) : nullptr;
    // Falls back to the opponent's id when no such npc is found, so the journal line still names
    // someone.
    const std::string against =
        "比賽「" + contest.name() + "」對" + (npc ? npc->name() : contest.LevelNpc(level));
    // The contest and the text are copied into the callbacks, as the battle's result may come
    // after this call has returned. The helper itself is captured by pointer and must still exist
    // then.
    game.victoryCallback = [this, contest, against] {
        Journal(against + "：勝出");
        Data::Player& fighter = player();
        Data::Operation::ExecuteAll(contest.levelOperations(), fighter, contest.variables(), &contest);
        // Checked after the level operations so that it sees the level they leave: with maxLevel
        // 3, the win that brings the level from 2 to 3 also runs the final operations.
        if (fighter.Get<int>("contests." + contest.id() + ".level") == contest.maxLevel())
            Data::Operation::ExecuteAll(contest.maxLevelOperations(), fighter, contest.variables(), &contest);
        OnFinishContest();
    };
    game.defeatCallback = [this, against] {
        Journal(against + "：落敗");
        OnFinishContest();
    };
    // The contest's line names the stage as well: the battle's own would repeat it.
    game.starterJournalsBattle = true;
    p.SetLastAction(22);
    game.Action();
    // Comes last, because the callbacks, the journal flag and the day's action must be in place
    // before the battle can end.
    game.GoBattle(contest.LevelNpc(level));
}

void PopupContestHelper::OnFinishContest() {
    RunFinish();
    controller().ClosePopup();
    controller().EndDay();
}

}  // namespace Tamarind::Helper
