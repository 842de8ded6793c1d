#pragma once

#include <string>

#include "engine/json/JsonNode.h"
#include "game/Data/ContentProblems.h"
#include "game/Data/ContentSet.h"

namespace Tamarind::Data {

// Checks the records of each dataset: their keys hold values of the right
// kind and within range, the ids and pools they name exist in the datasets
// they refer to, and their rule lists are sound (through RuleChecker).
class RecordChecker {
public:
    using NodePtr = engine::json::NodePtr;

    RecordChecker(const ContentSet& content, ContentProblems& problems);
    // Checks every record of `dataset` (the dataset is present and an array).
    void Check(const std::string& dataset);

private:
    void Record(const std::string& dataset, const NodePtr& record);
    void Incident(const std::string& dataset, const NodePtr& record);
    void PlayerRecord(const std::string& dataset, const NodePtr& record, bool npc);
    void Techniques(const std::string& dataset, const NodePtr& record, const std::string& group);
    void Technique(const std::string& dataset, const NodePtr& record, bool spell);
    void Levels(const std::string& dataset, const NodePtr& record, bool contest);

    // Key checks; `required` reports a missing key too, `within` is the path of
    // `record` inside the checked record (empty: the record itself).
    void Integer(const NodePtr& record, const std::string& key, long low, long high, bool required = false,
                 const std::string& within = "");
    void Number(const NodePtr& record, const std::string& key);
    void Bool(const NodePtr& record, const std::string& key);
    void Text(const NodePtr& record, const std::string& key);
    void Reference(const NodePtr& record, const std::string& key, const std::string& dataset);
    void Report(const std::string& path, const std::string& message);

    const ContentSet& content_;
    ContentProblems& problems_;
    std::string dataset_;
    std::string record_;
};

}  // namespace Tamarind::Data
