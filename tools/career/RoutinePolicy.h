#pragma once

#include "tools/career/CareerPolicy.h"

namespace Tamarind::Tools {

// At the office, the office action the player needs most (entertainment when
// the mood is low, socialising when relations slip, slacking off when health
// is under half, else practice); never a task, so the career stays at its
// first position. What the day-cycle benchmark has always measured.
class RoutinePolicy : public CareerPolicy {
public:
    static constexpr const char* kName = "routine";
    std::string name() const override { return kName; }

protected:
    void Office(CareerTurn& turn) override;
};

}  // namespace Tamarind::Tools
