/*
 * Holds parsed datasets by name and answers lookups on them. Add stores a root and indexes its
 * record ids, so HasId is a set lookup, while Find, HasPool and HighestPosition walk the records
 * of the root. Field reads go through Member and then Text, which turn a null node, a missing key
 * or a non-leaf value into null or empty text. The scalar tests then judge whether such text reads
 * as an integer, float or boolean.
 */
#include "game/Data/ContentSet.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace Tamarind::Data {

using engine::json::NodePtr;

const std::vector<std::string>& ContentSet::ContentDatasets() {
    static const std::vector<std::string> names = {"books",
                                                   "challenges",
                                                   "chapters",
                                                   "characters",
                                                   "contests",
                                                   "districts",
                                                   "endings",
                                                   "entertainments",
                                                   "episodes",
                                                   "equipments",
                                                   "foundations",
                                                   "incidents_assessment",
                                                   "incidents_challenge",
                                                   "incidents_field",
                                                   "incidents",
                                                   "notices",
                                                   "npcs",
                                                   "spells",
                                                   "styles",
                                                   "tasks",
                                                   "titles",
                                                   "workPositions"};
    return names;
}

const std::vector<std::string>& ContentSet::DatasetNames() {
    static const std::vector<std::string> names = [] {
        // "config" goes in front of the content datasets, whose own order is kept.
        std::vector<std::string> all{"config"};
        all.insert(all.end(), ContentDatasets().begin(), ContentDatasets().end());
        return all;
    }();
    return names;
}

bool ContentSet::IsDataset(const std::string& name) {
    const auto& names = DatasetNames();
    return std::find(names.begin(), names.end(), name) != names.end();
}

void ContentSet::Add(const std::string& name, NodePtr root) {
    auto& ids = ids_[name];
    // The ids are collected before the root is moved into the map, since the move leaves this
    // pointer empty. A null or non-array root gets an empty id set.
    if (root && root->IsArray())
        for (const NodePtr& record : root->Children()) ids.insert(Text(record, "id"));
    roots_[name] = std::move(root);
}

std::vector<std::string> ContentSet::Names() const {
    std::vector<std::string> names;
    // The map iterates in key order, so the names come out sorted, not in the order added.
    for (const auto& [name, root] : roots_) names.push_back(name);
    return names;
}

NodePtr ContentSet::Root(const std::string& name) const {
    auto it = roots_.find(name);
    // Null also comes back for a dataset added with a null root; Has tells the two apart.
    return it == roots_.end() ? nullptr : it->second;
}

std::vector<NodePtr> ContentSet::Records(const std::string& name) const {
    NodePtr root = Root(name);
    if (!root || !root->IsArray()) return {};
    return root->Children();
}

bool ContentSet::HasId(const std::string& dataset, const std::string& id) const {
    auto it = ids_.find(dataset);
    return it != ids_.end() && it->second.count(id) > 0;
}

NodePtr ContentSet::Find(const std::string& dataset, const std::string& id) const {
    // With duplicate ids the first record in dataset order wins.
    for (const NodePtr& record : Records(dataset))
        if (Text(record, "id") == id) return record;
    return nullptr;
}

int ContentSet::HighestPosition() const {
    int highest = 0;
    for (const NodePtr& record : Records("workPositions")) {
        std::string level = Text(record, "level");
        // Levels that are not integers are skipped, and starting from 0 keeps negative ones from
        // counting: "2", "x" and "5" give 5.
        if (IsInteger(level)) highest = std::max(highest, std::atoi(level.c_str()));
    }
    return highest;
}

bool ContentSet::HasPool(const std::string& dataset, const std::string& pool) const {
    for (const NodePtr& record : Records(dataset))
        if (Text(record, "pool") == pool) return true;
    return false;
}

NodePtr ContentSet::Member(const NodePtr& node, std::string_view key) {
    if (!node || !node->IsObject()) return nullptr;
    NodePtr member = node->Get(key);  // an absent placeholder when missing; reading it creates nothing
    return member && !member->IsAbsent() ? member : nullptr;
}

std::string ContentSet::Text(const NodePtr& node, std::string_view key) {
    NodePtr member = Member(node, key);
    // An object or array under the key reads as empty text, just like a missing key.
    return member && member->IsLeaf() ? member->Value() : std::string();
}

bool ContentSet::IsInteger(const std::string& text) {
    size_t start = !text.empty() && (text[0] == '-' || text[0] == '+') ? 1 : 0;
    // Rejects empty text and a sign without digits: "-" has start 1 and size 1.
    if (start >= text.size()) return false;
    return std::all_of(text.begin() + start, text.end(), [](unsigned char c) { return std::isdigit(c); });
}

bool ContentSet::IsNumber(const std::string& text) {
    // strtod skips leading white space, so it has to be refused beforehand.
    if (text.empty() || std::isspace(static_cast<unsigned char>(text[0]))) return false;
    char* end = nullptr;
    std::strtod(text.c_str(), &end);
    // The whole text must be consumed: "1.5x" stops at the x and fails.
    return end && *end == '\0';
}

bool ContentSet::IsBool(const std::string& text) {
    std::string lower;
    for (char c : text) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return lower == "true" || lower == "false";
}

bool ContentSet::IsTrue(const std::string& text) {
    // IsBool has already ruled out empty text and other words, so the first letter decides.
    return IsBool(text) && (text[0] == 't' || text[0] == 'T');
}

bool ContentSet::IsAllDigits(const std::string& text) {
    // all_of holds for an empty range, hence the separate check for empty text. Unlike IsInteger,
    // no sign is accepted.
    return !text.empty() &&
           std::all_of(text.begin(), text.end(), [](unsigned char c) { return std::isdigit(c); });
}

}  // namespace Tamarind::Data
