#pragma once

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Node.h"
#include "game/Data/Model.h"

namespace Tamarind::Controller {
class GameController;
}
namespace Tamarind::Data {
class Player;
}

namespace Tamarind::Helper {

class TableHelper;

// What the popups of the day screen share: the controller, the popup's view
// (any part of it may be missing: the popup then works without it), the
// completion callback that runs once, and the refusal for too little energy.
class DayPopup {
public:
    DayPopup(Controller::GameController& controller, engine::ui::Node* view);
    virtual ~DayPopup();
    DayPopup(const DayPopup&) = delete;
    DayPopup& operator=(const DayPopup&) = delete;

    engine::ui::Node* view() const { return view_; }
    // Run once when the popup's action completes, then cleared.
    std::function<void()> OnFinishPopup;

    // "[c][ffc400]LV. MAX[/c]"
    static const std::string kMaxLevelText;

    using Labels = std::vector<engine::ui::Label*>;
    using Buttons = std::vector<engine::ui::Button*>;
    using Objects = std::vector<engine::ui::Node*>;
    static void SetText(engine::ui::Label* label, const std::string& text);
    static void SetShown(engine::ui::Node* node, bool shown);
    // A bar's fill (the node, or its first progress bar); 0 when `full` is not positive.
    static void SetBar(engine::ui::Node* node, double value, double full);
    template <typename T>
    static T* At(const std::vector<T*>& list, size_t index) {
        return index < list.size() ? list[index] : nullptr;
    }
    static void OnClick(engine::ui::Button* button, std::function<void()> action);
    // Ascending by the records' "sort": by number when both are whole numbers
    // (so "10" comes after "9"), else by text; stable.
    static bool SortsBefore(const Data::Model& a, const Data::Model& b);
    template <typename T>
    static std::vector<T> SortedBySort(std::vector<T> records) {
        std::stable_sort(records.begin(), records.end(),
                         [](const T& a, const T& b) { return SortsBefore(a, b); });
        return records;
    }

protected:
    Controller::GameController& controller() { return controller_; }
    Data::Player& player();
    engine::ui::Label* LabelAt(const std::string& path) const;
    engine::ui::Node* NodeAt(const std::string& path) const;
    TableHelper* TableAt(const std::string& path) const;
    void SetText(const std::string& path, const std::string& text) const { SetText(LabelAt(path), text); }
    // Shows the popup's view.
    void ShowView();
    // "insufficientEnergy" when one action costs more energy than is left.
    bool RefuseWithoutEnergy();
    void RunFinish();
    void Notice(const std::string& id);
    // An entry of the career journal.
    void Journal(const std::string& text);

private:
    Controller::GameController& controller_;
    engine::ui::Node* view_ = nullptr;
};

}  // namespace Tamarind::Helper
