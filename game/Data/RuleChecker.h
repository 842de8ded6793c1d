#pragma once

#include <string>
#include <vector>

#include "engine/json/JsonNode.h"
#include "game/Data/ContentProblems.h"
#include "game/Data/ContentSet.h"

namespace Tamarind::Data {

// Checks the rule nodes of one content record: every variable, condition and
// operation has a known source, modifier, comparison, type and limit type;
// every variable position lies inside the record's variables and no positions
// refer to each other in a loop; every player attribute or key path they read
// or write exists (and is writable where written); every id they name exists.
class RuleChecker {
public:
    using NodePtr = engine::json::NodePtr;

    struct Scope {
        std::string dataset;
        std::string record;
        NodePtr variables;    // the record's "variables" array, may be null
        bool battle = false;  // evaluated in a battle, with an opponent
    };

    RuleChecker(const ContentSet& content, ContentProblems& problems, Scope scope);

    // `context` is the record that "model" and "growth" read (null: not checked).
    void Variables(const NodePtr& context);
    void Conditions(const NodePtr& list, const std::string& path, const NodePtr& context);
    void Operations(const NodePtr& list, const std::string& path, const NodePtr& context);
    void BattleOperations(const NodePtr& list, const std::string& path, const NodePtr& context, bool routines,
                          bool spell);

    // Why a player key (an attribute name or a dotted key path) cannot be read
    // or written by rules; empty when it can.
    static std::string PlayerKeyProblem(const ContentSet& content, const std::string& key, bool write);

private:
    void Variable(const NodePtr& variable, const std::string& path, const NodePtr& context);
    void Position(const std::string& text, const std::string& path, const NodePtr& context);
    void Report(const std::string& path, const std::string& message);
    void CheckList(const NodePtr& list, const std::string& path);

    const ContentSet& content_;
    ContentProblems& problems_;
    Scope scope_;
    std::vector<long> walking_;  // variable positions being followed, for loops
};

}  // namespace Tamarind::Data
