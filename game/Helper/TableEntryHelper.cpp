/*
 * Fills one list entry from its record, with the owner's steps supplied as callbacks that may be
 * absent.
 */
#include "game/Helper/TableEntryHelper.h"

#include "engine/ui/Node.h"

namespace Tamarind::Helper {

void TableEntryHelper::Init(Data::Model model, const EntryInit& onTableEntryInit, EntryRefresh refresh) {
    Helper::Init();
    if (!labels.empty() && labels.size() == keys.size()) {
        for (size_t i = 0; i < labels.size(); ++i)
            if (labels[i]) labels[i]->SetText(model.Get<std::string>(keys[i]));
    }
    if (onTableEntryInit && node()) onTableEntryInit(model, labels, buttons, gameObjects, *node());
    if (refresh) onTableEntryRefresh = std::move(refresh);
    Refresh();
}

void TableEntryHelper::Refresh() {
    // Calls a copy, so a step that replaces or clears the member does not destroy the function it
    // is running in.
    if (auto refresh = onTableEntryRefresh) refresh();
}

}  // namespace Tamarind::Helper
