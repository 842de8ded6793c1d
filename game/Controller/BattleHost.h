#pragma once

#include <functional>
#include <memory>
#include <string>

namespace Tamarind::Data {
class Player;
}

namespace Tamarind::Controller {

// What a battle needs of the day screen it was entered from. The day-cycle
// controller implements it; tests use a recording host.
class BattleHost {
public:
    virtual ~BattleHost() = default;

    // The running game's player: outside PvP the battle fights with this record.
    virtual std::shared_ptr<Data::Player> GamePlayer() = 0;
    // Attaches a fighter to the running game, so its writers raise notices and
    // move the day screen's bars (sets `Player::gameController`).
    virtual void LinkPlayer(Data::Player& fighter) = 0;

    // The day screen's black cover: `press` true fades it in, false out.
    virtual void BlackMask(bool press, double seconds) = 0;
    // Back to the location the day was at (home, field, else office), top bar shown.
    virtual void ReturnFromBattle() = 0;
    // Opens the battle status popup for a fighter in the popup slot.
    virtual void OpenBattleStatus(std::shared_ptr<Data::Player> fighter) = 0;
    // Closes whatever popup is open.
    virtual void ClosePopup() = 0;
    // Refreshes the day screen's health bar from the game's player.
    virtual void RefreshHealthBar() = 0;
    // Starts the battle music again (after a revival).
    virtual void PlayBattleMusic() = 0;

    // The notice helper: its `enabled` switch, and a notice by id on queue 0
    // (shown at once, or after the current one) with its replacement text and
    // type; `finished` runs when it has been shown.
    virtual void SetNoticesEnabled(bool enabled) = 0;
    virtual void StartNotice(const std::string& noticeId, const std::string& text, int type,
                             std::function<void()> finished) = 0;
};

}  // namespace Tamarind::Controller
