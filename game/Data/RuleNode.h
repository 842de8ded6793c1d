#pragma once

#include <string>

#include "game/Data/Model.h"

namespace Tamarind::Data {

// The base of the rule node views (Variable, Condition, Operation). Their
// members are read many times per move and per day, so a member named by a
// plain key ("source", "value", …) is read straight from the node; the
// result, and the failure message of a read that does not convert, are those
// of the Model reads.
class RuleNode : public Model {
public:
    using Model::Model;

protected:
    // `name` must be a single member name (no dots, not a number).
    std::string Text(const char* name) const;
    float Number(const char* name) const;
    bool Flag(const char* name) const;
    // The member's node, or an absent placeholder (as GetJSON answers).
    NodePtr Child(const char* name) const;
};

}  // namespace Tamarind::Data
