#pragma once

#include <vector>

#include "engine/ui/Table.h"
#include "game/Data/Model.h"
#include "game/Helper/Helper.h"
#include "game/Helper/TableEntryHelper.h"

namespace Tamarind::Helper {

// A list view: one entry per record, made from the table's entry template,
// each handed to the owner's entry step through its TableEntryHelper.
class TableHelper : public Helper {
public:
    // The list layout; taken from the component's own node at start when unset.
    engine::ui::Table* table = nullptr;

    void Start() override;

    using Helper::Init;
    // Rebuilds the list from scratch, one entry per record in order, then refreshes.
    void Init(const std::vector<Data::Model>& collection,
              const TableEntryHelper::EntryInit& onTableEntryInit = {},
              const TableEntryHelper::EntryRefresh& onTableEntryRefresh = {});
    template <typename Record>
    void Init(const std::vector<Record>& records, const TableEntryHelper::EntryInit& onTableEntryInit = {},
              const TableEntryHelper::EntryRefresh& onTableEntryRefresh = {}) {
        Init(std::vector<Data::Model>(records.begin(), records.end()), onTableEntryInit, onTableEntryRefresh);
    }
    // Lays the entries out again and scrolls an enclosing scroll view back to its start.
    void Refresh() override;
};

}  // namespace Tamarind::Helper
