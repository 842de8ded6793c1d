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
//
// A list built once and replaced whole when its content is rebuilt (the
// notices, looked up many times a day) can be watched by its shape only: its
// length, storage and end records. Growing, shrinking or refilling it is still
// seen; a record replaced in place in its middle is not, which such a list
// never does, and a lookup no longer walks the whole list.
template <typename Record>
class RecordIndex {
public:
    enum class Watch { EveryRecord, Shape };

    explicit RecordIndex(std::string key, Watch watch = Watch::EveryRecord)
        : key_(std::move(key)), watch_(watch) {}

    const Record* Find(const std::vector<Record>& records, const std::string& text) const {
        if (!BuiltFrom(records)) Rebuild(records);
        const auto it = first_.find(text);
        return it == first_.end() ? nullptr : &records[it->second];
    }

private:
    bool BuiltFrom(const std::vector<Record>& records) const {
        if (records.size() != nodes_.size()) return false;
        if (watch_ == Watch::Shape)
            return built_ && records.data() == builtData_ &&
                   (records.empty() ||
                    (records.front().jsonNode == nodes_.front() && records.back().jsonNode == nodes_.back()));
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
        builtData_ = records.data();
        built_ = true;
    }

    std::string key_;
    Watch watch_;
    mutable const Record* builtData_ = nullptr;
    mutable bool built_ = false;
    mutable std::unordered_map<std::string, size_t> first_;
    // Held, not just remembered, so that no later node can reuse an address.
    mutable std::vector<engine::json::NodePtr> nodes_;
};

}  // namespace Tamarind::Data
