#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/json/JsonNode.h"
#include "engine/ui/ComponentRegistry.h"
#include "engine/ui/LayoutError.h"
#include "engine/ui/Node.h"

namespace engine::ui {

// Builds node trees from layout descriptions (JSON):
//
//   {"name": "Demo", "type": "panel", "size": "fill", "color": "#20242c",
//    "children": [
//      {"name": "Title", "type": "label", "position": [40, 60], "size": [640, 80],
//       "text": "標題", "fontSize": 40, "align": "center"}],
//    "tweens": [{"name": "fadeIn", "kind": "alpha", "from": 0, "to": 1, "duration": 0.4}],
//    "components": [{"type": "Rotate"}]}
//
// docs/ui.md lists every type and key. A problem (an unknown type or key, a
// value of the wrong shape, a reference that does not resolve) is reported
// with the file and the node's path and that one thing is left out; the rest
// of the layout still builds.
class LayoutLoader {
public:
    explicit LayoutLoader(std::shared_ptr<const ComponentRegistry> registry);

    std::shared_ptr<Node> Build(const engine::json::NodePtr& spec, const std::string& file,
                                std::vector<LayoutError>& errors) const;

private:
    std::shared_ptr<const ComponentRegistry> registry_;
};

}  // namespace engine::ui
