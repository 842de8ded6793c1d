#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/ui/Component.h"

namespace engine::ui {
class Label;
class ScrollView;
}  // namespace engine::ui

namespace engine {

// The on-screen log viewer: shows the newest log lines (newest first, errors
// in red) in a label inside a scroll view. It redraws only while its node is
// shown and only after something was logged.
class LogViewer : public ui::Component {
public:
    // `lines` is how many of the newest lines are shown.
    LogViewer(ui::ScrollView& scroll, ui::Label& text, size_t lines = 300)
        : scroll_(&scroll), text_(&text), lines_(lines) {}

    void Update(double dt) override;
    // Rebuilds the text now (also when nothing changed).
    void Refresh();

private:
    ui::ScrollView* scroll_;
    ui::Label* text_;
    size_t lines_;
    uint64_t shownVersion_ = 0;
};

}  // namespace engine
