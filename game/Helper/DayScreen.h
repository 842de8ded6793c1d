#pragma once

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/ui/TweenGroup.h"
#include "game/Helper/BarEffectHelper.h"
#include "game/Helper/EffectHelper.h"

namespace engine::ui {
class Button;
class Label;
class Node;
class ProgressBar;
class Sprite;
}  // namespace engine::ui

namespace Tamarind::Helper {

// The views of the game screen that the day cycle drives, found by name in
// the "game" layout. Every one of them may be missing: the flows then run on
// the fixed times below, so the day cycle plays the same with no screen.
class DayScreen {
public:
    // The status icons, in the order the day-end update walks them.
    static const std::vector<std::string>& IconKeys();

    DayScreen();
    void Attach(engine::ui::Node& root);

    // Times used where a group of animations is missing from the layout.
    static constexpr double kDayChange = 0.5;
    static constexpr double kLocationChange = 0.25;
    static constexpr double kPopupOpen = 0.25;
    static constexpr double kFade = 0.3;
    static double LongestOr(const engine::ui::TweenGroup& group, double fallback);

    // Whether an image of that name exists (the opening's slides); replaceable by tests.
    std::function<bool(const std::string& name)> imageExists;

    static void Show(engine::ui::Node* node, bool shown);
    static bool Shown(const engine::ui::Node* node);
    static void SetText(engine::ui::Label* label, const std::string& text);

    engine::ui::Node* root = nullptr;
    engine::ui::Node* office = nullptr;
    engine::ui::Node* home = nullptr;
    engine::ui::Node* field = nullptr;
    engine::ui::Node* battle = nullptr;
    engine::ui::Node* homeBanner = nullptr;
    engine::ui::Label* dayLabel = nullptr;
    engine::ui::Label* roundLabel = nullptr;
    engine::ui::Label* locationLabel = nullptr;
    engine::ui::Label* titleLabel = nullptr;
    engine::ui::Node* topBar = nullptr;
    engine::ui::Node* energyBar = nullptr;
    engine::ui::Node* manaBar = nullptr;
    engine::ui::ProgressBar* healthFill = nullptr;
    engine::ui::ProgressBar* energyFill = nullptr;
    engine::ui::ProgressBar* manaFill = nullptr;
    engine::ui::Label* healthText = nullptr;
    engine::ui::Label* manaText = nullptr;
    engine::ui::Label* energyText = nullptr;
    engine::ui::Node* workStatus = nullptr;
    engine::ui::Node* personalStatus = nullptr;
    engine::ui::Node* messageBox = nullptr;
    engine::ui::Node* disableMask = nullptr;
    engine::ui::Node* endDayMask = nullptr;
    engine::ui::Node* loadingMask = nullptr;
    engine::ui::Node* blackMask = nullptr;
    engine::ui::Button* pvpButton = nullptr;
    engine::ui::TweenGroup dayChange;
    engine::ui::TweenGroup locationChange;
    engine::ui::TweenGroup blackMaskFade;

    engine::ui::Node* popupRoot = nullptr;
    engine::ui::Node* popupMask = nullptr;
    engine::ui::Node* popupBackground = nullptr;
    engine::ui::Node* officeBackground = nullptr;
    engine::ui::Node* fieldBackground = nullptr;
    engine::ui::TweenGroup popupOpen;
    // Registered popup views and their fades.
    std::vector<engine::ui::Node*> popupViews;

    engine::ui::Node* instruction = nullptr;
    std::string instructionPage = "teaching01";
    engine::ui::Node* history = nullptr;
    engine::ui::Label* historyText = nullptr;

    engine::ui::Node* opening = nullptr;
    engine::ui::Sprite* openingSlide = nullptr;
    engine::ui::Node* openingBackground = nullptr;
    engine::ui::Node* openingMask = nullptr;
    engine::ui::Label* openingCaption = nullptr;
    engine::ui::Button* openingTap = nullptr;

    engine::ui::Node* endingPanel = nullptr;
    engine::ui::Button* endingPicture = nullptr;
    engine::ui::Sprite* endingSprite = nullptr;
    engine::ui::Label* endingCaption = nullptr;
    engine::ui::Label* endingName = nullptr;
    engine::ui::Label* endingDescription = nullptr;
    engine::ui::Node* finale = nullptr;
    engine::ui::TweenGroup endingFade;

    std::vector<std::pair<std::string, std::unique_ptr<EffectHelper>>> icons;
    EffectHelper* Icon(const std::string& key);
    BarEffectHelper healthEffect;
    BarEffectHelper energyEffect;

    // Slide-in of a location's action panel.
    static void ReplaySlideIn(engine::ui::Node* location);
};

}  // namespace Tamarind::Helper
