/*
 * Connects a battle to the running game. `StartBattle` hands over the result callbacks and a copy
 * of the opponent, then starts the battle; the remaining methods pass the battle's requests on to
 * the game controller. The host holds the controller by reference, so the controller must outlive
 * it.
 */
#include "game/Controller/GameBattleHost.h"

#include <utility>

#include "game/Controller/BattleController.h"
#include "game/Controller/GameController.h"

namespace Tamarind::Controller {

void GameBattleHost::StartBattle(GameController& game, BattleController& battle, const Data::Player& opponent,
                                 bool isPVP, bool isGuest, std::shared_ptr<Data::Player> self) {
    // The exchange empties the game's callbacks and resets the flag below, so they apply to this
    // battle alone and do not carry over to the next.
    battle.victoryCallback = std::exchange(game.victoryCallback, nullptr);
    battle.defeatCallback = std::exchange(game.defeatCallback, nullptr);
    const bool starterJournals = std::exchange(game.starterJournalsBattle, false);
    if (!isPVP && !starterJournals) {
        // The journal keeps who was fought and how it went.
        const std::string name = opponent.name();
        // Wraps the starter's callback so that the journal entry is written before it runs. `name`
        // is copied because `opponent` is only a reference, while `game` is held by reference and
        // must still exist when the battle ends.
        battle.victoryCallback = [&game, name, won = std::move(battle.victoryCallback)] {
            game.RecordInJournal("擊敗 " + name);
            if (won) won();
        };
        battle.defeatCallback = [&game, name, lost = std::move(battle.defeatCallback)] {
            game.RecordInJournal("不敵 " + name);
            if (lost) lost();
        };
    }
    // The battle fights a clone, so changes to the opponent do not reach the caller's record. An
    // opponent without a node becomes an empty object.
    auto against = std::make_shared<Data::Player>(opponent.HasNode() ? opponent.jsonNode->Clone()
                                                                     : engine::json::JsonNode::MakeObject());
    battle.Init(std::move(against), isPVP, isGuest, std::move(self));
}

std::shared_ptr<Data::Player> GameBattleHost::GamePlayer() {
    return game_.player;
}

void GameBattleHost::LinkPlayer(Data::Player& fighter) {
    fighter.gameController = &game_;
}

void GameBattleHost::BlackMask(bool press, double seconds) {
    game_.BlackMask(press, seconds);
}

void GameBattleHost::ReturnFromBattle() {
    game_.ReturnFromBattle();
}

void GameBattleHost::OpenBattleStatus(std::shared_ptr<Data::Player> fighter) {
    game_.OpenBattleStatus(std::move(fighter));
}

void GameBattleHost::ClosePopup() {
    game_.ClosePopup();
}

void GameBattleHost::RefreshHealthBar() {
    game_.RefreshHealthBar();
}

void GameBattleHost::PlayBattleMusic() {
    game_.PlayBattleBgSound1();
}

void GameBattleHost::SetNoticesEnabled(bool enabled) {
    game_.noticeHelper.enabled = enabled;
}

void GameBattleHost::StartNotice(const std::string& noticeId, const std::string& text, int type,
                                 std::function<void()> finished) {
    game_.noticeHelper.StartNotice(noticeId, 0, std::move(finished), text, type);
}

}  // namespace Tamarind::Controller
