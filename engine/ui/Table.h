#pragma once

#include <functional>
#include <memory>

#include "engine/ui/Node.h"

namespace engine::ui {

// A list layout: its shown children placed in rows of `columns` cells, top to
// bottom. New entries are made from `entryTemplate`. Hidden children take no
// cell, so an entry hidden by its owner leaves no gap.
class Table : public Node {
public:
    using Node::Node;

    int columns = 1;
    Vec2 cellSize;  // 0: each entry's own size
    Vec2 spacing;
    std::function<std::shared_ptr<Node>()> entryTemplate;

    // A new entry from the template as the last child; nothing without a template.
    Node* AddEntry();
    // Places the entries again and grows the table's height to hold them.
    void Reposition();

    const char* TypeName() const override { return "table"; }
};

}  // namespace engine::ui
