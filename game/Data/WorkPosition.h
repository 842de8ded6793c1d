#pragma once

#include <string>

#include "game/Data/Model.h"

namespace Tamarind::Data {

// One rung of the career ladder; the player's `workPosition` holds its level.
class WorkPosition : public Model {
public:
    using Model::Model;

    std::string id() const { return Get<std::string>("id"); }
    std::string name() const { return Get<std::string>("name"); }
    int level() const { return Get<int>("level"); }
    // The work experience that counts as 100 % at this level.
    int workExperience() const { return Get<int>("workExperience"); }
    int dailySalary() const { return Get<int>("dailySalary"); }
    int monthlySalary() const { return Get<int>("monthlySalary"); }
};

}  // namespace Tamarind::Data
