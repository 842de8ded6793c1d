/*
 * Tries the node's own member first and turns to the inherited Model reads only when the node or
 * member is absent or, for numbers and flags, its text does not convert.
 */
#include "game/Data/RuleNode.h"

namespace Tamarind::Data {

std::string RuleNode::Text(const char* name) const {
    if (!jsonNode) return {};
    // A member that is present but empty returns its empty text here without reaching the Model
    // read.
    if (const NodePtr member = jsonNode->Get(name)) return member->Value();
    return Get<std::string>(name);
}

float RuleNode::Number(const char* name) const {
    float value = 0.0f;
    if (jsonNode)
        if (const NodePtr member = jsonNode->Get(name); member && ParseFloatText(member->Value(), value))
            return value;
    // The slow path gives the same default and records why the read failed.
    return Get<float>(name);
}

bool RuleNode::Flag(const char* name) const {
    bool value = false;
    if (jsonNode)
        if (const NodePtr member = jsonNode->Get(name); member && ParseBoolText(member->Value(), value))
            return value;
    return Get<bool>(name);
}

NodePtr RuleNode::Child(const char* name) const {
    if (jsonNode)
        if (NodePtr member = jsonNode->Get(name)) return member;
    return GetJSON(name);
}

}  // namespace Tamarind::Data
