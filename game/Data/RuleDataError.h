#pragma once

#include <string>

#include "engine/json/JsonNode.h"

namespace Tamarind::Data {

// Reports a rule node that cannot be evaluated as written (a variable position
// that is not an integer or lies outside the owner's variables, positions that
// refer to each other in a loop). The line names the dataset, the owning
// record's id and the key path of the bad value inside that record, so a
// content author can find it; the evaluation itself carries on with 0.
//
// Each distinct problem is logged once: the battle AI and the day loop evaluate
// the same rules many times, and one bad value must not flood the log.
class RuleDataError {
public:
    // `owner` is the record whose rules are evaluated (may be null when the
    // caller gave no owner), `node` the rule node holding the bad value and
    // `member` the bad value's key inside that node.
    static void Report(const engine::json::NodePtr& owner, const engine::json::NodePtr& node,
                       const std::string& member, const std::string& problem);

    // The text Report logs: "Rule data error [dataset = …, record = …, key = …]: problem".
    static std::string Describe(const engine::json::NodePtr& owner, const engine::json::NodePtr& node,
                                const std::string& member, const std::string& problem);

    // Forgets which problems were logged (a new content load, or a test).
    static void ForgetReported();
};

}  // namespace Tamarind::Data
