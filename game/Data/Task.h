#pragma once

#include <string>

#include "game/Data/Model.h"

namespace Tamarind::Data {

// An office task worked on step by step; the player's progress is
// "tasks." + id + ".level".
class Task : public Model {
public:
    using Model::Model;

    std::string id() const { return Get<std::string>("id"); }
    std::string name() const { return Get<std::string>("name"); }
    std::string description() const { return Get<std::string>("description"); }
    int maxLevel() const { return Get<int>("maxLevel"); }
    // 1 dealing, 2 presentation, 3 meeting: picks the player's matching work bonus.
    int taskType() const { return Get<int>("taskType"); }
    // The lowest work-position level that is offered the task.
    int workPosition() const { return Get<int>("workPosition"); }
    // Weight in the daily draw.
    int rate() const { return Get<int>("rate"); }
    // Rewards on completion.
    int workExperience() const { return Get<int>("workExperience"); }
    int health() const { return Get<int>("health"); }
    int mana() const { return Get<int>("mana"); }
    int attack() const { return Get<int>("attack"); }
    int tackle() const { return Get<int>("tackle"); }
};

}  // namespace Tamarind::Data
