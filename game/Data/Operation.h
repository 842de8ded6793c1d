#pragma once

#include <string>
#include <vector>

#include "game/Data/RuleNode.h"
#include "game/Data/VariableList.h"

namespace Tamarind::Data {

class Player;

// A change to one attribute of a player: "set", "add", "minus" or "multiply"
// the attribute named by "propertyKey" (a named property, so its writer's
// bounds and notices apply, or else a key path in the record) by "value", or
// by the variable at that position when "useVariable" is true; or "obtain"
// the style or spell "value" ("propertyKey" "styles" or "spells").
class Operation : public RuleNode {
public:
    using RuleNode::RuleNode;

    std::string type() const { return Text("type"); }
    std::string propertyKey() const { return Text("propertyKey"); }
    bool useVariable() const { return Flag("useVariable"); }
    float value() const { return Number("value"); }

    virtual void Execute(Player& self, const VariableList& variables, const Model* model) const;

    // The operations under `key` of a record ("operations", "defeatOperations", …).
    static std::vector<Operation> ListOf(const Model& record, const std::string& key = "operations");
    // Runs the operations in order; each sees the effects of the ones before.
    static void ExecuteAll(const std::vector<Operation>& operations, Player& self,
                           const VariableList& variables, const Model* model);

private:
    void Obtain(Player& self) const;
    // The operand: "value", or the variable it names; false when a position is bad.
    bool Operand(Player& self, const VariableList& variables, const Model* model, double& operand) const;
};

}  // namespace Tamarind::Data
