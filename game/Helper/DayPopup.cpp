/*
 * View helpers and flow steps that the day popups build on. The path lookups return null when the
 * view or the element is missing, and the static setters skip null, so a popup can chain the two
 * without checks of its own. Player state is reached through the controller on each call, not
 * cached here.
 */
#include "game/Helper/DayPopup.h"

#include <algorithm>
#include <charconv>

#include "engine/runtime/Runtime.h"
#include "engine/ui/ProgressBar.h"
#include "game/Controller/GameController.h"
#include "game/Helper/DayPopups.h"
#include "game/Helper/JournalRecorder.h"
#include "game/Helper/TableHelper.h"

namespace Tamarind::Helper {

const std::string DayPopup::kMaxLevelText = "[c][ffc400]LV. MAX[/c]";

DayPopup::DayPopup(Controller::GameController& controller, engine::ui::Node* view)
    : controller_(controller), view_(view) {}

// Drops the runtime callbacks registered with this popup as owner, which could otherwise run on a
// destroyed object. The handle is tested because it can be empty.
DayPopup::~DayPopup() {
    if (auto runtime = engine::Runtime::CurrentShared()) runtime->StopAll(this);
}

void DayPopup::SetText(engine::ui::Label* label, const std::string& text) {
    if (label) label->SetText(text);
}

void DayPopup::SetShown(engine::ui::Node* node, bool shown) {
    if (node) node->SetShown(shown);
}

void DayPopup::SetBar(engine::ui::Node* node, double value, double full) {
    if (!node) return;
    auto* bar = dynamic_cast<engine::ui::ProgressBar*>(node);
    if (!bar)
        for (const auto& child : node->children())
            if ((bar = dynamic_cast<engine::ui::ProgressBar*>(child.get()))) break;
    // Clamped, so 150 of 100 fills the bar and -5 of 100 leaves it empty.
    if (bar) bar->SetValue(full > 0 ? static_cast<float>(std::clamp(value / full, 0.0, 1.0)) : 0.0f);
}

void DayPopup::OnClick(engine::ui::Button* button, std::function<void()> action) {
    if (button) button->onClick = std::move(action);
}

bool DayPopup::SortsBefore(const Data::Model& a, const Data::Model& b) {
    const std::string x = a.Get<std::string>("sort"), y = b.Get<std::string>("sort");
    long long nx = 0, ny = 0;
    const auto px = std::from_chars(x.data(), x.data() + x.size(), nx);
    const auto py = std::from_chars(y.data(), y.data() + y.size(), ny);
    // Both texts must parse to their very end: "12a" stops at the letter and goes to text order,
    // as do an empty value and a number too large for long long.
    const bool numbers = !x.empty() && !y.empty() && px.ec == std::errc() && py.ec == std::errc() &&
                         px.ptr == x.data() + x.size() && py.ptr == y.data() + y.size();
    return numbers ? nx < ny : x < y;
}

Data::Player& DayPopup::player() {
    return *controller_.player;
}

engine::ui::Label* DayPopup::LabelAt(const std::string& path) const {
    return view_ ? view_->FindAs<engine::ui::Label>(path) : nullptr;
}

engine::ui::Node* DayPopup::NodeAt(const std::string& path) const {
    return view_ ? view_->Find(path) : nullptr;
}

TableHelper* DayPopup::TableAt(const std::string& path) const {
    engine::ui::Node* node = NodeAt(path);
    return node ? node->GetComponent<TableHelper>() : nullptr;
}

void DayPopup::ShowView() {
    if (view_) view_->Show();
}

bool DayPopup::RefuseWithoutEnergy() {
    const Data::Player& p = player();
    // The action's energy is a signed change, negative for a cost: at -10, 10 energy passes and 9
    // is refused.
    if (p.energy() >= -p.energyAction()) return false;
    Notice("insufficientEnergy");
    return true;
}

void DayPopup::RunFinish() {
    // Moved out and cleared before the call, so a callback that sets OnFinishPopup anew keeps its
    // new value.
    auto finish = std::move(OnFinishPopup);
    OnFinishPopup = nullptr;
    if (finish) finish();
}

void DayPopup::Notice(const std::string& id) {
    controller_.noticeHelper.StartNotice(id);
}

}  // namespace Tamarind::Helper

namespace Tamarind::Helper {

void DayPopup::Journal(const std::string& text) {
    if (DayPopups* popups = controller_.popups()) popups->journal().Record(text);
}

}  // namespace Tamarind::Helper
