#pragma once

#include <optional>
#include <string>

#include "game/Data/Foundation.h"
#include "game/Data/Model.h"
#include "game/Data/Spell.h"
#include "game/Data/Style.h"
#include "game/Helper/DayPopup.h"

namespace Tamarind::Helper {

// Learning: work experience raises a foundation, a spell or a style by one
// level; a study is the day's action. The item last selected is remembered
// by the player across openings.
class PopupLearningHelper : public DayPopup {
public:
    enum class Tab { Foundation, Spell, Style };

    using DayPopup::DayPopup;
    void Init(std::function<void()> callback);
    void Refresh();
    void SwitchTab(Tab tab);
    Tab tab() const { return tab_; }

    void OnFoundationTableEntryInit(Data::Model& record, const Labels& labels, const Buttons& buttons,
                                    const Objects& objects, engine::ui::Node& entry);
    void OnSpellTableEntryInit(Data::Model& record, const Labels& labels, const Buttons& buttons,
                               const Objects& objects, engine::ui::Node& entry);
    void OnStyleTableEntryInit(Data::Model& record, const Labels& labels, const Buttons& buttons,
                               const Objects& objects, engine::ui::Node& entry);
    void OnFoundationTableEntryClick(const Data::Foundation& foundation);
    void OnSpellTableEntryClick(const Data::Spell& spell);
    void OnStyleTableEntryClick(const Data::Style& style);
    void OnPurchase();

    // min(maxLevel, the player's cap under propertyKey + "Max"); a cap of 0 means none.
    static int GetFoundationMaxLevel(const Data::Foundation& foundation, const Data::Player& player);
    // "LV. n" below max, else the amber maximum text.
    static std::string LevelText(int level, int max);
    // A foundation's "LV. n/max", "LV. n/cap/max" or the maximum text.
    static std::string FoundationLevelText(int level, int cap, int max);

    std::string selectedLevelKey;
    int selectedLevel = 0;
    int selectedMaxLevel = 0;
    int selectedExperienceRequired = 0;
    std::optional<std::string> selectedKey;
    std::optional<std::string> selectedId;

private:
    void ShowSelected(const std::string& name, const std::string& description, bool canStudy);

    std::string selectedName_;
    Tab tab_ = Tab::Foundation;
    bool studied_ = false;
};

}  // namespace Tamarind::Helper
