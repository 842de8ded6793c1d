#pragma once

#include <string>
#include <vector>

#include "game/Data/District.h"

namespace engine::ui {
class Button;
class Label;
class Node;
class ProgressBar;
}  // namespace engine::ui
namespace Tamarind::Controller {
class GameController;
}

namespace Tamarind::Helper {

// The field view: the district map, the selected district's details and
// story progress, and exploring it as the day's action.
class FieldHelper {
public:
    explicit FieldHelper(Controller::GameController& controller) : controller_(controller) {}

    // "Map" (district buttons are built there), "Info/Name", "Info/Description",
    // "Info/Explore", "Info/Progress" with "Bar" and "Percent", "Info/Episodes".
    void AttachView(engine::ui::Node* field);

    void Init();
    void Refresh();
    void OnDistrictSelected(const Data::District& district);
    void OnDistrictInfoClicked();
    void OnExploreClick();

    // Shown state, kept without a view too.
    std::string nameText;
    std::string descriptionText;
    bool detailsShown = false;
    float progress = 0;
    std::string percentText;
    // The district buttons in map order: id, greyed, KO marker.
    struct DistrictButton {
        std::string id;
        bool grey = false;
        bool ko = false;
    };
    std::vector<DistrictButton> buttons;

private:
    void Apply();

    Controller::GameController& controller_;
    engine::ui::Node* map_ = nullptr;
    engine::ui::Label* name_ = nullptr;
    engine::ui::Label* description_ = nullptr;
    engine::ui::Node* explore_ = nullptr;
    engine::ui::Node* progressGroup_ = nullptr;
    engine::ui::ProgressBar* bar_ = nullptr;
    engine::ui::Label* percent_ = nullptr;
};

}  // namespace Tamarind::Helper
