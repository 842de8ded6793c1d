#pragma once

#include <string>

#include "game/Data/Player.h"

namespace Tamarind::Controller {

// A career at a glance, as the save slot screen, the status popup and the PvP
// list show it: the position and monthly salary, the share of the content seen
// (office incidents and stories marked for exploring, challenges, equipment and
// book levels), laziness, title and reputation.
struct CareerSummary {
    std::string position, salary, officeIncident, challenge, lazyness, title, reputation, story, equipment,
        book;

    static CareerSummary Of(const Data::Player& player);
    // count ÷ total × 100 in single precision, ties to even, then "%"; "0%" when total is not positive.
    static std::string Percent(int count, int total);
};

}  // namespace Tamarind::Controller
