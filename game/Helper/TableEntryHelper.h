#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "game/Data/Model.h"
#include "game/Helper/Helper.h"

namespace Tamarind::Helper {

// One entry of a list view. The owner's entry step fills it from its record.
class TableEntryHelper : public Helper {
public:
    // The owner's entry step: the entry's record, its labels, buttons and
    // further objects, and the entry's own node (which it may hide).
    using EntryInit =
        std::function<void(Data::Model& model, const std::vector<engine::ui::Label*>& labels,
                           const std::vector<engine::ui::Button*>& buttons,
                           const std::vector<engine::ui::Node*>& gameObjects, engine::ui::Node& entry)>;
    using EntryRefresh = std::function<void()>;

    // Record keys shown by `labels` one to one (when both have the same length).
    std::vector<std::string> keys;
    // Widgets of the entry, inside the entry's own subtree.
    std::vector<engine::ui::Label*> labels;
    std::vector<engine::ui::Button*> buttons;
    std::vector<engine::ui::Node*> gameObjects;
    EntryRefresh onTableEntryRefresh;

    using Helper::Init;
    // Fills the entry: the keyed labels, then the entry step, then stores the refresh step and refreshes.
    void Init(Data::Model model, const EntryInit& onTableEntryInit, EntryRefresh onTableEntryRefresh);
    // Runs the owner's refresh step, when there is one.
    void Refresh() override;
};

}  // namespace Tamarind::Helper
