#pragma once

#include <string>

#include "game/Data/Model.h"
#include "game/Data/VariableList.h"

namespace Tamarind::Data {

class Player;

// A rule value: a base value found by "source" ("constant", "percent",
// "variable", "self", "opponent", "coreExtra", "growth", "model"), optionally
// combined with a nested "variable" by "modifier" ("add", "minus",
// "multiply"). Evaluated in 32-bit floats against a player, the owning
// record's variables, a context record (`model`) and, in battle, an opponent.
class Variable : public Model {
public:
    using Model::Model;

    std::string source() const { return Get<std::string>("source"); }
    std::string value() const { return Get<std::string>("value"); }
    std::string modifier() const { return Get<std::string>("modifier"); }
    // The modifier's operand; a view over an absent member reads as no source (0).
    Variable variable() const { return Variable(GetJSON("variable")); }

    float AsFloat(Player& self, const VariableList& variables, const Model* model, Player* opponent) const;
    // AsFloat rounded to the nearest integer, ties to even.
    int AsInt(Player& self, const VariableList& variables, const Model* model, Player* opponent) const;

private:
    struct Context;
    float Evaluate(const Context& context, int depth) const;
    float BaseValue(const Context& context, int depth, bool& noOpponent) const;
};

}  // namespace Tamarind::Data
