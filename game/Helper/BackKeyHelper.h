#pragma once

#include <string>
#include <utility>
#include <vector>

namespace engine::ui {
class Node;
}

namespace Tamarind::Helper {

// The back key on the screens laid over the menu and the day: it presses the
// topmost open screen's own back or close button, the way a player leaves it,
// so a press on the settings, a save list or the notice history closes them
// instead of asking to quit the game underneath.
class BackKeyHelper {
public:
    struct Screen {
        std::string panel;   // path from the root
        std::string button;  // its back or close button, from the root
    };
    // Topmost first: each screen lies over those after it.
    static const std::vector<Screen>& Screens();

    explicit BackKeyHelper(engine::ui::Node& root) : root_(root) {}
    // True when an open screen took the key (its button ran, or it is disabled for now).
    bool Press() const;

private:
    engine::ui::Node& root_;
};

}  // namespace Tamarind::Helper
