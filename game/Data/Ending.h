#pragma once

#include <string>
#include <vector>

#include "game/Data/RuleRecord.h"

namespace Tamarind::Data {

class Player;

// An ending of the career; the dataset order is the order endings are tried.
class Ending : public RuleRecord {
public:
    using RuleRecord::RuleRecord;

    std::string id() const { return Get<std::string>("id"); }
    int typeId() const { return Get<int>("typeId"); }
    // The ending picture.
    std::string spriteName() const { return Get<std::string>("spriteName"); }
    std::string name() const { return Get<std::string>("name"); }
    std::string description() const { return Get<std::string>("description"); }

    // Every condition holds with the caller's variables and context record.
    bool Validate(Player& player, const VariableList& variables, const Model* model) const;
    // The day cycle's check: no variables, the ending itself as the context.
    bool Validate(Player& player) const { return Validate(player, VariableList::None(*this), this); }

private:
    // Every evening tries every ending, so its conditions are read from the
    // node once. Content nodes are read-only; a rebuilt collection brings new
    // records, and a record given another node reads that node afresh.
    const std::vector<Condition>& CachedConditions() const;

    mutable std::vector<Condition> conditions_;
    mutable NodePtr conditionsFrom_;
};

}  // namespace Tamarind::Data
