/*
 * Makes entries from the template and lays out the shown children row by row, each row as high as
 * its tallest cell.
 */
#include "engine/ui/Table.h"

#include <algorithm>

namespace engine::ui {

Node* Table::AddEntry() {
    if (!entryTemplate) return nullptr;
    auto entry = entryTemplate();
    if (!entry) return nullptr;
    return &AddChild(std::move(entry));
}

void Table::Reposition() {
    const int perRow = std::max(1, columns);
    int index = 0;
    float rowTop = 0, rowHeight = 0, x = 0;
    for (const auto& child : children()) {
        if (!child->shown()) continue;
        const Vec2 cell{cellSize.x > 0 ? cellSize.x : child->ResolvedSize().x,
                        cellSize.y > 0 ? cellSize.y : child->ResolvedSize().y};
        if (index > 0 && index % perRow == 0) {
            rowTop += rowHeight + spacing.y;
            rowHeight = 0;
            x = 0;
        }
        const Vec2 s = child->ResolvedSize();
        child->anchor = {0, 0};
        // The position places the pivot, so it is moved in by the pivot's share of the size.
        child->position = {x + child->pivot.x * s.x, rowTop + child->pivot.y * s.y};
        x += cell.x + spacing.x;
        rowHeight = std::max(rowHeight, cell.y);
        ++index;
    }
    // The last row adds no spacing: two rows 50 high, 10 apart, give 110.
    size.y = index == 0 ? 0 : rowTop + rowHeight;
}

}  // namespace engine::ui
