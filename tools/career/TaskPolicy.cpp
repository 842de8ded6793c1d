#include "tools/career/TaskPolicy.h"

#include <algorithm>
#include <tuple>

#include "game/Helper/PopupTaskHelper.h"

namespace Tamarind::Tools {

using Controller::GameController;

namespace {
constexpr int kLowMood = 35;       // low mood costs a task a sixth to a third of its work experience
constexpr int kLowRelation = 50;   // below 40 the daily drift takes performance down
constexpr int kGoodRelation = 80;  // the drift's top band, while an assessment is due
}  // namespace

const Data::Task* TaskPolicy::Choose(const CareerTurn& turn) {
    const Data::Task* best = nullptr;
    // Started tasks first, the one nearest completion; else the most work experience per step.
    auto key = [&](const Data::Task& task) {
        const int level = turn.TaskLevel(task);
        const int steps = std::max(1, task.maxLevel() - level);
        const int gain = Helper::PopupTaskHelper::WorkExperienceGain(task, turn.player());
        return std::make_tuple(level > 0, level > 0 ? -steps : 0, gain / std::max(1, task.maxLevel()));
    };
    for (const auto& task : turn.TasksToday())
        if (!best || key(task) > key(*best)) best = &task;
    return best;
}

void TaskPolicy::Office(CareerTurn& turn) {
    auto& game = turn.game();
    const Data::Player& p = turn.player();
    if (p.mood() < kLowMood) return game.OfficeEntertain();
    if (p.health() * 2 < p.healthMax()) return game.OfficeHea();
    if (p.workRelation() < kLowRelation) return game.OfficeSocial();
    const bool top =
        GameController::positions && p.workPosition() >= GameController::positions->GetMaxLevel();
    if (p.workExperiencePercent() < 100 && !top)
        if (const Data::Task* task = Choose(turn); task && turn.WorkOnTask(*task)) return;
    if (p.workRelation() < kGoodRelation) return game.OfficeSocial();
    return game.OfficePractice();
}

}  // namespace Tamarind::Tools
