#pragma once

#include <vector>

#include "game/Data/BattleOperation.h"

namespace Tamarind::Data {

// A battle operation that repeats at round starts after it is triggered, for
// "duration" applications (0 or less: for the rest of the battle). Its state
// belongs to one fighter's copy of the technique, so each battle starts fresh.
class BattleRoutine : public BattleOperation {
public:
    using BattleOperation::BattleOperation;

    int duration() const { return Get<int>("duration"); }

    // Counts down when "duration" is positive (switching off once exhausted),
    // then applies the operation while triggered.
    bool Execute(Player& self, const VariableList& variables, Player& opponent, const Model* model,
                 const std::function<void()>& checkVictory) override;

    // Armed when a style fires: applications left, and whether it is active.
    void Arm() {
        roundLeft = duration();
        isTriggered = true;
    }

    int roundLeft = -1;
    bool isTriggered = false;

    // The routines under "routines" of a technique's record, in array order.
    static std::vector<BattleRoutine> ListOf(const Model& technique);
};

}  // namespace Tamarind::Data
