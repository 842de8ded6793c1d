/*
 * Sends the day's action to the office, home or field handler according to where the player is,
 * and creates the built-in policies by name.
 */
#include "tools/career/CareerPolicy.h"

#include "tools/career/RoutinePolicy.h"
#include "tools/career/TaskPolicy.h"

namespace Tamarind::Tools {

using Controller::GameController;
using Waiting = GameController::Waiting;

void CareerPolicy::Act(CareerTurn& turn) {
    switch (turn.location()) {
        case GameController::Locations::Office:
            return Office(turn);
        case GameController::Locations::Home:
            return Home(turn);
        case GameController::Locations::Field:
            return Field(turn);
        default:
            return turn.game().HomeRest();
    }
}

// The base choice is the first row, whatever the incident.
size_t CareerPolicy::ChooseOption(const Data::Incident&, size_t) {
    return 0;
}

void CareerPolicy::Home(CareerTurn& turn) {
    // Day 6 leads to the field and day 7 to a rest; once the field was visited, day 6 rests too.
    if (!turn.exploredToday() && turn.player().day() % 2 == 0 && GameController::districts &&
        !GameController::districts->collection.empty())
        return turn.GoField();
    turn.game().HomeRest();
}

void CareerPolicy::Field(CareerTurn& turn) {
    turn.Explore();
    if (turn.game().waiting() == Waiting::Action)
        turn.game().HomeRest();  // exploring refused: the day still ends
}

// A new policy needs a line both here and in Names(), since neither list is derived from the
// other.
std::unique_ptr<CareerPolicy> CareerPolicy::Make(const std::string& name) {
    if (name == RoutinePolicy::kName) return std::make_unique<RoutinePolicy>();
    if (name == TaskPolicy::kName) return std::make_unique<TaskPolicy>();
    return nullptr;
}

std::vector<std::string> CareerPolicy::Names() {
    return {RoutinePolicy::kName, TaskPolicy::kName};
}

}  // namespace Tamarind::Tools
