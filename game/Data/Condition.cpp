/*
 * Evaluates comparisons between two rule values and combines lists of them with a logical "and".
 */
#include "game/Data/Condition.h"

#include "game/Data/Player.h"
#include "game/Data/ViewList.h"

namespace Tamarind::Data {

bool Condition::Validate(Player& self, const VariableList& variables, const Model* model,
                         Player* opponent) const {
    // Both sides are evaluated before the operator is looked at, even when it turns out to be
    // unknown. With 3 on both sides, ">=", "<=" and "==" hold while ">", "<" and "!=" fail.
    const int left = leftVariable().AsInt(self, variables, model, opponent);
    const int right = rightVariable().AsInt(self, variables, model, opponent);
    const std::string op = comparison();
    if (op == ">") return left > right;
    if (op == ">=") return left >= right;
    if (op == "<") return left < right;
    if (op == "<=") return left <= right;
    if (op == "==") return left == right;
    if (op == "!=") return left != right;
    return false;
}

std::vector<Condition> Condition::ListOf(const Model& record, const std::string& key) {
    return ViewsOf<Condition>(record, key);
}

bool Condition::AllHold(const std::vector<Condition>& conditions, Player& self, const VariableList& variables,
                        const Model* model, Player* opponent) {
    for (const Condition& condition : conditions)
        if (!condition.Validate(self, variables, model, opponent)) return false;
    return true;
}

}  // namespace Tamarind::Data
