/*
 * Picks the office action by thresholds tested in order, so low mood outranks weak relations, and
 * both outrank poor health.
 */
#include "tools/career/RoutinePolicy.h"

namespace Tamarind::Tools {

void RoutinePolicy::Office(CareerTurn& turn) {
    auto& game = turn.game();
    const Data::Player& p = turn.player();
    if (p.mood() < 35) return game.OfficeEntertain();
    if (p.workRelation() < 65) return game.OfficeSocial();
    if (p.health() * 2 < p.healthMax()) return game.OfficeHea();
    return game.OfficePractice();
}

}  // namespace Tamarind::Tools
