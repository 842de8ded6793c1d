#pragma once

#include "game/Controller/BattleHost.h"

namespace Tamarind::Controller {

class GameController;

// The day screen as the battle sees it: the game controller's player, black
// cover, popups, bars, music and notices.
class GameBattleHost : public BattleHost {
public:
    explicit GameBattleHost(GameController& game) : game_(game) {}

    std::shared_ptr<Data::Player> GamePlayer() override;
    void LinkPlayer(Data::Player& fighter) override;
    void BlackMask(bool press, double seconds) override;
    void ReturnFromBattle() override;
    void OpenBattleStatus(std::shared_ptr<Data::Player> fighter) override;
    void ClosePopup() override;
    void RefreshHealthBar() override;
    void PlayBattleMusic() override;
    void SetNoticesEnabled(bool enabled) override;
    void StartNotice(const std::string& noticeId, const std::string& text, int type,
                     std::function<void()> finished) override;

private:
    GameController& game_;
};

}  // namespace Tamarind::Controller
