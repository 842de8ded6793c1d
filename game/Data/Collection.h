#pragma once

#include <string>
#include <vector>

#include "game/Data/Model.h"
#include "game/Data/RecordIndex.h"

namespace Tamarind::Data {

// A dataset's records: a Model over the dataset's root that keeps one typed
// record per child of the root, in document order, each wrapping its child
// node without copying.
template <typename Record>
class Collection : public Model {
public:
    using RecordType = Record;

    Collection() = default;
    // Loads the dataset (cached copy, else built-in) and builds the records.
    explicit Collection(const std::string& datasetName) : Model(datasetName) {
        Init();
        AddCollection();
    }
    // Builds the records from an already parsed node.
    explicit Collection(NodePtr node) : Model(std::move(node)) { AddCollection(); }

    // Appends one record per child of the root node.
    void AddCollection() {
        if (!jsonNode) return;
        collection.reserve(collection.size() + jsonNode->Count());
        for (auto& child : jsonNode->Children()) collection.emplace_back(child);
    }

    // The first record whose "id" is `id`, in document order; nullptr when none.
    const Record* GetById(const std::string& id) const { return byId_.Find(collection, id); }
    Record* GetById(const std::string& id) {
        return const_cast<Record*>(static_cast<const Collection&>(*this).GetById(id));
    }

    std::vector<Record> collection;

private:
    RecordIndex<Record> byId_{"id"};
};

}  // namespace Tamarind::Data
