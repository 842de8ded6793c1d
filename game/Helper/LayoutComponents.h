#pragma once

#include "engine/ui/ComponentRegistry.h"

namespace Tamarind::Helper {

// Lets layout files attach the view-binding components by name:
//   {"type": "LabelHelper", "jsonSource": "Player", "propertyKey": "cash"}
//   {"type": "SliderHelper", "propertyKey": "health", "propertyBaseKey": "healthMax", "tween": "fill"}
//   {"type": "TableHelper"}
//   {"type": "TableEntryHelper", "keys": ["name"], "labels": ["Name"], "buttons": ["Go"], "gameObjects":
//   ["Icon"]}
//   {"type": "Rotate"}
// Node references are paths below the component's node; docs/ui.md has the details.
class LayoutComponents {
public:
    static void Register(engine::ui::ComponentRegistry& registry);
};

}  // namespace Tamarind::Helper
