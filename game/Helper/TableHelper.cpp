/*
 * Builds one table entry per record and then positions the result. Filling and refreshing both
 * look the table up through Start when it is unset, so either may come before the component has
 * started.
 */
#include "game/Helper/TableHelper.h"

#include <string>

#include "engine/log/Log.h"
#include "engine/ui/ScrollView.h"

namespace Tamarind::Helper {

void TableHelper::Start() {
    Helper::Start();
    if (!table) table = dynamic_cast<engine::ui::Table*>(node());
}

void TableHelper::Init(const std::vector<Data::Model>& collection,
                       const TableEntryHelper::EntryInit& onTableEntryInit,
                       const TableEntryHelper::EntryRefresh& onTableEntryRefresh) {
    if (!table) Start();
    if (!table) {
        engine::Log::Error("TableHelper on '{}': no table to fill", node() ? node()->Path() : std::string());
        return;
    }
    table->ClearChildren();
    for (const Data::Model& record : collection) {
        engine::ui::Node* entry = table->AddEntry();
        if (!entry) {
            engine::Log::Error("TableHelper on '{}': the table has no entry template", table->Path());
            break;
        }
        const std::string id = record.Get<std::string>("id");
        // AddEntry comes first, so the new entry counts itself: the first one, when it has no id,
        // is named "0".
        entry->name = id.empty() ? std::to_string(table->children().size() - 1) : id;
        if (auto* helper = entry->GetComponent<TableEntryHelper>())
            helper->Init(record, onTableEntryInit, onTableEntryRefresh);
    }
    Refresh();
}

void TableHelper::Refresh() {
    if (!table) Start();
    if (!table) return;
    table->Reposition();
    // Climbs from the table's parent and stops at the nearest scroll view, so outer ones keep
    // their position.
    for (engine::ui::Node* n = table->parent(); n; n = n->parent())
        if (auto* scroll = dynamic_cast<engine::ui::ScrollView*>(n)) {
            scroll->ResetPosition();
            break;
        }
}

}  // namespace Tamarind::Helper
