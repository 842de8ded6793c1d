#pragma once

#include <functional>
#include <vector>

#include "game/Data/BattleRoutine.h"

namespace Tamarind::Data {
class Player;
class Style;
}  // namespace Tamarind::Data

// One fighter's techniques in battle: firing a style or strike, his spell at
// round starts, and his armed style routines, whose counters live here for
// the length of one battle.
class FighterTechniques {
public:
    // Fresh routines for the fighter's strike, selected styles and spell.
    void Build(const Tamarind::Data::Player& fighter);

    // Fires the strike (`slot` -1) or the selected style in `slot`: arms and
    // applies its routines, then its operations.
    void RunStyle(Tamarind::Data::Player& attacker, Tamarind::Data::Player& defender,
                  const Tamarind::Data::Style& style, int slot, const std::function<void()>& checkVictory);
    // The selected spell: its operations, then, while its conditions hold, its
    // routines. Answers false when there was nothing past the conditions.
    bool RunSpell(Tamarind::Data::Player& attacker, Tamarind::Data::Player& defender,
                  const std::function<void()>& checkVictory);
    // The round start's applications of the strike's and the styles' routines.
    void RunStyleRoutine(Tamarind::Data::Player& attacker, Tamarind::Data::Player& defender,
                         const std::function<void()>& checkVictory);

private:
    std::vector<Tamarind::Data::BattleRoutine> strike_;
    std::vector<std::vector<Tamarind::Data::BattleRoutine>> styles_;
    std::vector<Tamarind::Data::BattleRoutine> spell_;
};
