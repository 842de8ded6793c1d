#pragma once

#include "tools/career/CareerPolicy.h"

namespace Tamarind::Tools {

// Climbs the ladder: at the office, once mood and health allow, works on
// today's tasks until the work experience for the next assessment is full,
// finishing a started task first, else taking the one that pays the most work
// experience per step; relations are kept up so that work performance (the
// assessment's chance) does not drift down, and while an assessment is due, or
// at the top of the ladder, the day goes to relations and practice.
class TaskPolicy : public CareerPolicy {
public:
    static constexpr const char* kName = "tasks";
    std::string name() const override { return kName; }

    // The task to work on today: none when the list is empty.
    static const Data::Task* Choose(const CareerTurn& turn);

protected:
    void Office(CareerTurn& turn) override;
};

}  // namespace Tamarind::Tools
