#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/ui/Color.h"

namespace engine::ui {
class Label;
class Node;
class Tween;
}  // namespace engine::ui

namespace Tamarind::Helper {

// The flashing frame that announces an incident (or a PvP challenger with a
// countdown); a tap on it runs its action.
class PopupTriggerIncidentHelper {
public:
    PopupTriggerIncidentHelper() = default;
    ~PopupTriggerIncidentHelper();
    PopupTriggerIncidentHelper(const PopupTriggerIncidentHelper&) = delete;
    PopupTriggerIncidentHelper& operator=(const PopupTriggerIncidentHelper&) = delete;

    // "Frame" (its tweens "color" and "alpha"), "FrameObject" (the tap
    // overlay), "PvpMarker", "Countdown" and "Opponent" labels.
    void AttachView(engine::ui::Node* trigger);

    void Init(bool isPvp, const std::string& opponentProfileName);
    void ShowTrigger(std::function<void()> tapAction, engine::ui::Color color, int countdownInSecond,
                     std::function<void()> timesupCallback);
    void OnClick();
    void Countdown(int countdown, std::function<void()> callback);
    void ChangeColorByNature();
    void DisableFrameEffect();
    void DisableFrameObject();

    static engine::ui::Color NatureColor(const std::string& neutraility);

    bool shown = false;
    bool overlayShown = false;
    std::function<void()> action;
    engine::ui::Color frameColor;
    engine::ui::Color targetColor;
    engine::ui::Color blue{0, 0, 1, 1};
    std::string countdownText;
    std::string opponentText;
    bool pvpMarker = false;

private:
    double ColorTime() const;
    void Apply();

    engine::ui::Node* root_ = nullptr;
    engine::ui::Node* frame_ = nullptr;
    engine::ui::Node* overlay_ = nullptr;
    engine::ui::Node* marker_ = nullptr;
    engine::ui::Label* countdownLabel_ = nullptr;
    engine::ui::Label* opponentLabel_ = nullptr;
    engine::ui::Tween* colorTween_ = nullptr;
    engine::ui::Tween* alphaTween_ = nullptr;
    uint64_t countdownCall_ = 0;
    uint64_t disableCall_ = 0;
    int generation_ = 0;
};

}  // namespace Tamarind::Helper
