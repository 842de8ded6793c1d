#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/Battle/BattlePatterns.h"

namespace Tamarind::Data {
class Player;
}
namespace engine::ui {
class Node;
}

// What the battle shows, as the battle's flow calls it. The flow waits the
// durations these answer. This base shows nothing and answers the lengths the
// battle screen's animations have, so the flow keeps its timing without a
// screen; the battle screen overrides it.
class BattleView {
public:
    virtual ~BattleView() = default;

    // The opponent's name, title and portrait; cleared at the close-down.
    virtual void ShowOpponent(const Tamarind::Data::Player&) {}
    virtual void ClearOpponent() {}
    virtual void SetRoundLabel(int) {}
    // Bars tween to the fighters' health and mana; the local fighter's only in PvP.
    virtual void UpdateBars(const Tamarind::Data::Player&, const Tamarind::Data::Player&, bool) {}
    // The local health label shows the game player's own health after PvP.
    virtual void ShowOwnHealth(int) {}

    // A cell's state or marker changed.
    virtual void RefreshCells(const BattlePatterns::Grid&) {}
    // A cell was taken: its own animations; answers their longest.
    virtual double PlayCellTaken(const CellHelper&) { return 0.3; }
    // The three style-slot views of a fighter, attached to him for the battle.
    virtual std::vector<std::shared_ptr<engine::ui::Node>> SlotViews(bool) { return {}; }
    // A style slot: its name (base pattern and orientation digit), its base
    // pattern's image turned by orientation quarter turns, shown or hidden.
    virtual void SetStyleSlot(bool, int, const std::string&, int, bool) {}
    // Flashes a slot of the attacker; answers the flash's length.
    virtual double FlashStyleSlot(bool, int) { return 0.3; }
    // The hint: pulses a local slot (and plays the hint sound); answers how long to wait.
    virtual double PulseStyleSlot(int) { return 0; }
    virtual void ResetMarkers() {}
    virtual void SpinMarkers() {}

    // The grid cover: fading in answers the fade's length, then it turns solid.
    virtual double StartGridMask() { return 0.2; }
    virtual void GridMaskSolid() {}
    virtual double StopGridMask() { return 0.2; }
    // The input cover over the whole screen.
    virtual void SetBattleMask(bool) {}

    virtual double PlayStartBanner() { return 1.5; }
    virtual void ResetStartBanner() {}
    // Shows the new round; runs `atFull` once the banner has fully appeared, then hides it again.
    virtual void PlayRoundBanner(int, std::function<void()> atFull) {
        if (atFull) atFull();
    }
    // The skill banner: the image named by the style's id and its name, on
    // the side of the fighter who fired it; answers its longest animation.
    virtual double PlaySkillBanner(const std::string&, const std::string&, bool) { return 1.6; }
    // The grid's hide (Play) and show (PlayReverse) animations.
    virtual void PlayGridHide() {}
    virtual void PlayGridShow() {}

    // Effects on the side that is hit (`selfMoving`: the local fighter moves,
    // so the opponent is hit); the flow waits their fixed lengths.
    virtual void StartAttackEffect(int, bool) {}
    virtual void StartExplodeAttackEffect(int, bool) {}
    virtual void StartMissEffect(bool) {}
    virtual void StartManaEffect(int, bool) {}

    // The end panel with its victory or defeat face; answers its animation's length.
    virtual double ShowEnd(bool) { return 1.0; }
    // Hides the defeat face and the end panel and rewinds the face.
    virtual void HideEnd() {}
};
