#pragma once

#include <string>

#include "game/Data/RuleNode.h"
#include "game/Data/VariableList.h"

namespace Tamarind::Data {

class Player;

// A rule value: a base value found by "source" ("constant", "percent",
// "variable", "self", "opponent", "coreExtra", "growth", "model"), optionally
// combined with a nested "variable" by "modifier" ("add", "minus",
// "multiply"). Evaluated in 32-bit floats against a player, the owning
// record's variables, a context record (`model`) and, in battle, an opponent.
class Variable : public RuleNode {
public:
    using RuleNode::RuleNode;

    std::string source() const { return Text("source"); }
    std::string value() const { return Text("value"); }
    std::string modifier() const { return Text("modifier"); }
    // The modifier's operand; a view over an absent member reads as no source (0).
    Variable variable() const { return Variable(Child("variable")); }

    float AsFloat(Player& self, const VariableList& variables, const Model* model, Player* opponent) const;
    // AsFloat rounded to the nearest integer, ties to even.
    int AsInt(Player& self, const VariableList& variables, const Model* model, Player* opponent) const;

private:
    struct Context;
    float Evaluate(const Context& context, int depth) const;
    float BaseValue(const Context& context, int depth, bool& noOpponent) const;
};

}  // namespace Tamarind::Data
