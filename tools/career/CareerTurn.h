#pragma once

#include <vector>

#include "game/Controller/GameController.h"
#include "game/Data/Player.h"
#include "game/Data/Task.h"

namespace Tamarind::Helper {
class PopupTaskHelper;
}

namespace Tamarind::Tools {

// Counts of what a career's policy did, kept over the whole career.
struct CareerCounts {
    int tasksWorked = 0;     // task steps worked on
    int tasksCompleted = 0;  // tasks finished (their work experience credited)
    int assessmentsPassed = 0;
    int assessmentsFailed = 0;
};

// One day waiting for its action, as a policy sees it: the game, the player,
// today's office tasks, and the choices that go through the game's own
// buttons and popups.
class CareerTurn {
public:
    CareerTurn(Controller::GameController& game, Helper::PopupTaskHelper& tasks, CareerCounts& counts,
               bool& exploredToday)
        : game_(game), tasks_(tasks), counts_(counts), exploredToday_(exploredToday) {}

    Controller::GameController& game() { return game_; }
    Data::Player& player() { return *game_.player; }
    const Data::Player& player() const { return *game_.player; }
    Controller::GameController::Locations location() const { return game_.location; }

    // Today's office tasks (the list the task popup shows).
    const std::vector<Data::Task>& TasksToday() const;
    int TaskLevel(const Data::Task& task) const;
    // Works one step of a task as the task popup's row does; false (nothing
    // done) when the task is not on today's list or energy is short.
    bool WorkOnTask(const Data::Task& task);

    // Whether the field was already visited today, and the visit.
    bool exploredToday() const { return exploredToday_; }
    void GoField();
    // In the field: explores the district chosen (the first one when none is).
    void Explore();

private:
    Controller::GameController& game_;
    Helper::PopupTaskHelper& tasks_;
    CareerCounts& counts_;
    bool& exploredToday_;
};

}  // namespace Tamarind::Tools
