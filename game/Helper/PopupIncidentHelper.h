#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "game/Data/Incident.h"

namespace engine::ui {
class Label;
class Node;
}  // namespace engine::ui
namespace Tamarind::Controller {
class GameController;
}

namespace Tamarind::Helper {

// The incident popup: the incident's options, the choice's animation, an
// optional rewarded ad or a battle, and the result pane whose confirmation
// plays the day-end queue and continues the day.
class PopupIncidentHelper {
public:
    explicit PopupIncidentHelper(Controller::GameController& controller) : controller_(controller) {}
    ~PopupIncidentHelper();
    PopupIncidentHelper(const PopupIncidentHelper&) = delete;
    PopupIncidentHelper& operator=(const PopupIncidentHelper&) = delete;

    // "Title", "Description", "Options" (rows are built there), "ChoiceMask",
    // "Result" with "Title", "Description" and the "Confirm" button.
    void AttachView(engine::ui::Node* view);
    engine::ui::Node* view() const { return view_; }

    void Init(const Data::Incident& incident, std::function<void()> callback);
    void OnOptionSelected(const Data::IncidentOption& entry, int row);
    void CheckShowAd(const Data::IncidentOption& entry, double waitseconds);
    void OnOptionSelectedAfterEffect(const Data::IncidentOption& entry);
    void OnResultConfirmed();
    // Fades the popup in again on the pane it shows.
    void FadeIn();
    // Opens again on the result pane (after a battle).
    void ShowResult();

    // The vertical start of a row's slide-in.
    static float RowSlideStart(int row) { return -110.0f * static_cast<float>(row) - 60.0f; }

    // The incident is over for the popup: its result confirmed, or a battle took over.
    bool concluded = true;
    // The popup went without either: runs the continuation after the day-end queue, with a log line.
    void OnClosedEarly();

    std::optional<Data::Incident> incident;
    std::function<void()> OnFinishPopup;
    std::vector<Data::IncidentOption> options;  // as listed
    bool optionsShown = false;
    bool resultShown = false;
    bool choiceMask = false;
    std::string resultTitle;
    std::string resultDescription;

private:
    void Apply();
    void BuildRows();

    Controller::GameController& controller_;
    engine::ui::Node* view_ = nullptr;
    engine::ui::Node* optionsPane_ = nullptr;
    engine::ui::Node* resultPane_ = nullptr;
    engine::ui::Node* choiceMask_ = nullptr;
    engine::ui::Label* title_ = nullptr;
    engine::ui::Label* description_ = nullptr;
    engine::ui::Label* resultTitle_ = nullptr;
    engine::ui::Label* resultDescription_ = nullptr;
};

}  // namespace Tamarind::Helper
