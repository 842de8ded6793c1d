#include "game/Controller/GameBattleHost.h"

#include "game/Controller/GameController.h"

namespace Tamarind::Controller {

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
