#pragma once

#include <memory>
#include <string>

namespace Tamarind::Data {

class Notice;

// What a player record asks of the running game's day screen: notices and the
// energy, health and mana bars. The record calls these only while it is
// attached to the running game (`Player::gameController` set); the day screen
// installs its own implementation, and until it does every call is dropped, so
// a record works the same without a running game.
class PlayerHooks {
public:
    virtual ~PlayerHooks() = default;

    // Starts `notice` (null when its id is not in the notices dataset) on a
    // notice queue with a replacement text and a type (1 gain, -1 loss, 0 neutral).
    virtual void StartNotice(const Notice* notice, int queueIndex, const std::string& replaceText, int type);
    // False while the game drops every notice started (a quiet change): the
    // record then skips finding and wording them.
    virtual bool NoticesShown() const { return true; }
    // Shows a new work position's name as the title on the game screen.
    virtual void ShowTitle(const std::string& title);
    // Animates the energy bar by a change of energy (1 only refreshes it).
    virtual void UpdateEnergyBar(int change);
    // Shows the net change of health on the health bar.
    virtual void UpdateHealthBar(int change);
    virtual void RefreshManaBar();

    // The process-wide hooks; a do-nothing instance until one is set.
    static PlayerHooks& Current();
    static void SetCurrent(std::shared_ptr<PlayerHooks> hooks);
};

}  // namespace Tamarind::Data
