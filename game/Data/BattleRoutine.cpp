/*
 * Spends one application of a repeating battle effect per call, then hands the work to Apply.
 */
#include "game/Data/BattleRoutine.h"

#include "engine/log/Log.h"
#include "game/Data/ViewList.h"

namespace Tamarind::Data {

bool BattleRoutine::Execute(Player& self, const VariableList& variables, Player& opponent, const Model* model,
                            const std::function<void()>& checkVictory) {
    // With a duration of 2, Arm sets roundLeft to 2: two calls apply the effect (2 to 1, 1 to 0),
    // and the third finds 0 and switches it off.
    if (duration() > 0) {
        const int old = roundLeft;
        roundLeft = old - 1;
        if (old <= 0) {
            isTriggered = false;
            return true;
        }
    }
    if (!isTriggered) return true;
    if (diagnostics) engine::Log::Info("BattleRoutine:\n");
    return Apply(self, variables, opponent, model, checkVictory);
}

std::vector<BattleRoutine> BattleRoutine::ListOf(const Model& technique) {
    return ViewsOf<BattleRoutine>(technique, "routines");
}

}  // namespace Tamarind::Data
