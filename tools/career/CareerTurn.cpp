/*
 * Carries out a policy's choices through the game's own task popup and field screen, keeping the
 * career's counters and the day's field flag up to date.
 */
#include "tools/career/CareerTurn.h"

#include <algorithm>

#include "game/Helper/FieldHelper.h"
#include "game/Helper/PopupTaskHelper.h"

namespace Tamarind::Tools {

using Controller::GameController;

const std::vector<Data::Task>& CareerTurn::TasksToday() const {
    // The result is a reference, so the empty list must outlive the call.
    static const std::vector<Data::Task> none;
    return GameController::tasksToday ? GameController::tasksToday->collection : none;
}

int CareerTurn::TaskLevel(const Data::Task& task) const {
    return game_.player->Get<int>("tasks." + task.id() + ".level");
}

bool CareerTurn::WorkOnTask(const Data::Task& chosen) {
    // A view of its own: the day that ends may rebuild today's list.
    const Data::Task task = chosen;
    const auto& today = TasksToday();
    if (std::none_of(today.begin(), today.end(), [&](const Data::Task& t) { return t.id() == task.id(); }))
        return false;
    const Data::Player& p = *game_.player;
    if (p.energy() < -p.energyAction()) return false;
    // The popup opened on today's list, and the row's button.
    tasks_.Init(nullptr);
    tasks_.OnSelect(task, TaskLevel(task));
    ++counts_.tasksWorked;
    // A level back at 0 after the step means the task was finished.
    if (TaskLevel(task) == 0) ++counts_.tasksCompleted;
    return true;
}

void CareerTurn::GoField() {
    // Set before the move and cleared by the runner when the day changes.
    exploredToday_ = true;
    game_.GoField();
}

void CareerTurn::Explore() {
    // A district already selected is kept.
    if (!game_.player->selectedDistrict && GameController::districts &&
        !GameController::districts->collection.empty())
        game_.field().OnDistrictSelected(GameController::districts->collection.front());
    game_.field().OnExploreClick();
}

}  // namespace Tamarind::Tools
