#pragma once

#include <string>
#include <vector>

#include "game/Data/RuleNode.h"
#include "game/Data/Variable.h"
#include "game/Data/VariableList.h"

namespace Tamarind::Data {

class Player;

// A comparison of two rule values, both rounded to integers first:
// ">", ">=", "<", "<=", "==" or "!="; any other comparison is false.
class Condition : public RuleNode {
public:
    using RuleNode::RuleNode;

    Variable leftVariable() const { return Variable(Child("leftVariable")); }
    std::string comparison() const { return Text("comparison"); }
    Variable rightVariable() const { return Variable(Child("rightVariable")); }

    bool Validate(Player& self, const VariableList& variables, const Model* model, Player* opponent) const;

    // The conditions under `key` of a record ("conditions"), in array order.
    static std::vector<Condition> ListOf(const Model& record, const std::string& key = "conditions");
    // Whether every condition holds, tried in order up to the first that fails
    // (true for none).
    static bool AllHold(const std::vector<Condition>& conditions, Player& self, const VariableList& variables,
                        const Model* model, Player* opponent = nullptr);
};

}  // namespace Tamarind::Data
