#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/json/JsonNode.h"

namespace Tamarind::Data {

// The first record, in list order, for each text of one key ("id",
// "propertyKey"): the answer of a linear search, found by hashing. The index
// remembers which nodes it was built from and is rebuilt on the first lookup
// after the list changed in any way (records added, removed, replaced or
// reordered; the day's task list is refilled every day). Content records are
// read-only, so the key texts themselves are not watched.
template <typename Record>
class RecordIndex {
public:
    explicit RecordIndex(std::string key) : key_(std::move(key)) {}

    const Record* Find(const std::vector<Record>& records, const std::string& text) const {
        if (!BuiltFrom(records)) Rebuild(records);
        const auto it = first_.find(text);
        return it == first_.end() ? nullptr : &records[it->second];
    }

private:
    bool BuiltFrom(const std::vector<Record>& records) const {
        if (records.size() != nodes_.size()) return false;
        for (size_t i = 0; i < records.size(); ++i)
            if (records[i].jsonNode != nodes_[i]) return false;
        return true;
    }

    void Rebuild(const std::vector<Record>& records) const {
        first_.clear();
        nodes_.clear();
        for (size_t i = 0; i < records.size(); ++i) {
            first_.try_emplace(records[i].template Get<std::string>(key_), i);
            nodes_.push_back(records[i].jsonNode);
        }
    }

    std::string key_;
    mutable std::unordered_map<std::string, size_t> first_;
    // Held, not just remembered, so that no later node can reuse an address.
    mutable std::vector<engine::json::NodePtr> nodes_;
};

}  // namespace Tamarind::Data
