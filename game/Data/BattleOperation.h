#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/Data/RuleNode.h"
#include "game/Data/VariableList.h"

namespace Tamarind::Data {

class Player;

// One battle effect of a style or spell: read a fighter's property, combine
// it with one of the technique's variables, bound it, write it back through
// the property's writer (so its own bounds apply).
class BattleOperation : public RuleNode {
public:
    using RuleNode::RuleNode;
    virtual ~BattleOperation() = default;

    // "self": the technique's owner; anything else: the other fighter.
    std::string target() const { return Text("target"); }
    // "set", "add", "minus", "multiply"; anything else keeps the number.
    std::string type() const { return Text("type"); }
    std::string propertyKey() const { return Text("propertyKey"); }
    int variableIndex() const { return Get<int>("variableIndex"); }
    // "upper", "lower", "upperConstant", "lowerConstant", "upperVariable",
    // "lowerVarialbe" (as the datasets spell it), ">=0"; empty: no bound.
    std::string limitType() const { return Text("limitType"); }
    std::string limitPropertyKey() const { return Text("limitPropertyKey"); }

    // Applies the effect. `checkVictory` runs at once when "health" is brought
    // to 0 or below (judged on the value before rounding and bounds). A dataset
    // error (bad variable position, non-numeric bound, read-only property) is
    // logged with the technique and the operation's position and the effect is
    // skipped; answers false then.
    virtual bool Execute(Player& self, const VariableList& variables, Player& opponent, const Model* model,
                         const std::function<void()>& checkVictory);

    // The battle's diagnostic lines (one per change); simulations switch them off.
    static inline bool diagnostics = true;

protected:
    bool Apply(Player& self, const VariableList& variables, Player& opponent, const Model* model,
               const std::function<void()>& checkVictory);

private:
    void Fail(const VariableList& variables, const char* member, const std::string& problem) const;
    bool VariableValue(Player& self, const VariableList& variables, Player& opponent, const Model* model,
                       const std::string& positionText, const char* member, float& out) const;
};

}  // namespace Tamarind::Data
