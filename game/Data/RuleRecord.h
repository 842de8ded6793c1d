#pragma once

#include <string>
#include <vector>

#include "game/Data/Condition.h"
#include "game/Data/Model.h"
#include "game/Data/VariableList.h"

namespace Tamarind::Data {

class Player;

// A content record that carries rules: its "variables" and "conditions",
// read afresh from its node on every access. Records with operations name
// their own operation arrays.
class RuleRecord : public Model {
public:
    using Model::Model;

    VariableList variables() const { return VariableList(*this); }
    std::vector<Condition> conditions() const { return Condition::ListOf(*this, "conditions"); }

protected:
    // Every condition holds for `player`, with the record's own variables and
    // the record itself as the rule context; stops at the first that fails.
    bool ValidateOwnConditions(Player& player) const;
};

}  // namespace Tamarind::Data
