#pragma once

#include <optional>

#include "game/Data/Model.h"

namespace Tamarind::Data {

class Variable;

// A record's "variables" array, addressed by position from 0, together with
// the record itself so that a bad position can be reported with the record's
// dataset, id and key path. A view: it reads the array's node on every access.
class VariableList {
public:
    // No variables and no owner (an "absent" list).
    VariableList() = default;
    // The owner's "variables" member (an empty list when it has none).
    explicit VariableList(const Model& owner);
    // No variables, but rule errors still name `owner`.
    static VariableList None(const Model& owner);

    size_t size() const;
    bool empty() const { return size() == 0; }
    // The variable at `position`; nothing when the position is outside the list.
    std::optional<Variable> At(long long position) const;

    // The record these variables belong to (null when unknown).
    const NodePtr& owner() const { return owner_; }

private:
    NodePtr owner_;
    NodePtr list_;
};

}  // namespace Tamarind::Data
