/*
 * Lists foundations, spells and styles on three tabs and spends experience to raise the selected
 * one by a level. A row click stores the item in the player and copies its level, limit, cost and
 * storage keys into the selected fields. OnPurchase works from those fields alone, so it needs no
 * knowledge of the item's type. Refresh rebuilds the lists and replays the click for the item the
 * player remembers. A successful study closes the popup and ends the day through the notice's
 * callback.
 */
#include "game/Helper/PopupLearningHelper.h"

#include <algorithm>
#include <utility>

#include "engine/ui/Color.h"
#include "game/Controller/GameController.h"
#include "game/Helper/ButtonSoundController.h"
#include "game/Helper/TableHelper.h"

namespace Tamarind::Helper {

using Controller::GameController;

namespace {
constexpr engine::ui::Color kIdleTab{0.62f, 0.62f, 0.62f, 1};
}  // namespace

// The player's cap is stored beside the level: for a maximum of 10, a cap of 5 gives 5 and a cap
// of 12 gives 10. A cap of 0 yields the full 10, so a player without a cap is not locked out.
int PopupLearningHelper::GetFoundationMaxLevel(const Data::Foundation& foundation,
                                               const Data::Player& player) {
    const int cap = std::min(foundation.maxLevel(), player.Get<int>(foundation.propertyKey() + "Max"));
    return cap == 0 ? foundation.maxLevel() : cap;
}

std::string PopupLearningHelper::LevelText(int level, int max) {
    return level < max ? "LV. " + std::to_string(level) : kMaxLevelText;
}

// The cap is spelled out only when it differs from the maximum: level 3 of 10 reads "LV. 3/10"
// with cap 10 and "LV. 3/5/10" with cap 5. A foundation resting at its cap still shows numbers,
// because the maximum text depends on max alone.
std::string PopupLearningHelper::FoundationLevelText(int level, int cap, int max) {
    if (level >= max) return kMaxLevelText;
    if (cap == max) return "LV. " + std::to_string(level) + "/" + std::to_string(max);
    return "LV. " + std::to_string(level) + "/" + std::to_string(cap) + "/" + std::to_string(max);
}

void PopupLearningHelper::Init(std::function<void()> callback) {
    OnFinishPopup = std::move(callback);
    studied_ = false;
    // An empty level key means nothing is selected, and OnPurchase then does nothing. Refresh at
    // the end of Init may fill the fields again from the player's remembered item.
    selectedLevelKey.clear();
    selectedLevel = selectedMaxLevel = selectedExperienceRequired = 0;
    selectedKey.reset();
    selectedId.reset();
    OnClick(dynamic_cast<engine::ui::Button*>(NodeAt("Tabs/Foundation")),
            [this] { SwitchTab(Tab::Foundation); });
    OnClick(dynamic_cast<engine::ui::Button*>(NodeAt("Tabs/Spell")), [this] { SwitchTab(Tab::Spell); });
    OnClick(dynamic_cast<engine::ui::Button*>(NodeAt("Tabs/Style")), [this] { SwitchTab(Tab::Style); });
    OnClick(dynamic_cast<engine::ui::Button*>(NodeAt("SkillInfo/InfoSelected/Study")),
            [this] { OnPurchase(); });
    SetShown(NodeAt("SkillInfo/InfoSelected/StyleSprite"), false);
    SetShown(NodeAt("SkillInfo"), true);
    ShowView();
    // The empty pane is the starting state; it must be set before Refresh, whose ShowSelected call
    // swaps the panes when an item is remembered.
    SetShown(NodeAt("SkillInfo/InfoEmpty"), true);
    SetShown(NodeAt("SkillInfo/InfoSelected"), false);
    Refresh();
}

// Changes which list is visible and leaves the selected item alone, so a study still applies to
// the last clicked item even when another tab is open.
void PopupLearningHelper::SwitchTab(Tab tab) {
    tab_ = tab;
    SetShown(NodeAt("FoundationList"), tab == Tab::Foundation);
    SetShown(NodeAt("SpellList"), tab == Tab::Spell);
    SetShown(NodeAt("StyleList"), tab == Tab::Style);
    // The open tab stands out and the others sit back, so the player sees which list is shown.
    const std::pair<const char*, Tab> tabs[] = {
        {"Tabs/Foundation", Tab::Foundation}, {"Tabs/Spell", Tab::Spell}, {"Tabs/Style", Tab::Style}};
    for (const auto& [path, which] : tabs)
        if (engine::ui::Node* button = NodeAt(path))
            button->tint = which == tab ? engine::ui::Color::White() : kIdleTab;
}

void PopupLearningHelper::Refresh() {
    // A list is skipped when its table node or its collection is absent, so the selection below is
    // still restored.
    if (TableHelper* table = TableAt("FoundationList/List"); table && GameController::foundations)
        table->Init(GameController::foundations->collection,
                    [this](Data::Model& r, const Labels& l, const Buttons& b, const Objects& o,
                           engine::ui::Node& e) { OnFoundationTableEntryInit(r, l, b, o, e); });
    if (TableHelper* table = TableAt("SpellList/List"); table && GameController::spells)
        table->Init(SortedBySort(GameController::spells->collection),
                    [this](Data::Model& r, const Labels& l, const Buttons& b, const Objects& o,
                           engine::ui::Node& e) { OnSpellTableEntryInit(r, l, b, o, e); });
    if (TableHelper* table = TableAt("StyleList/List"); table && GameController::styles)
        table->Init(SortedBySort(GameController::styles->collection),
                    [this](Data::Model& r, const Labels& l, const Buttons& b, const Objects& o,
                           engine::ui::Node& e) { OnStyleTableEntryInit(r, l, b, o, e); });
    Data::Player& p = player();
    // The click handlers set one of these three and reset the other two, so at most one branch has
    // an item to restore.
    if (p.selectedFoundationInTraining) {
        // Copied first because the handler assigns to this same optional; a reference into it
        // would alias the target of that assignment.
        const Data::Foundation f = *p.selectedFoundationInTraining;
        OnFoundationTableEntryClick(f);
        SwitchTab(Tab::Foundation);
    } else if (p.selectedSpellInTraining) {
        const Data::Spell s = *p.selectedSpellInTraining;
        OnSpellTableEntryClick(s);
        SwitchTab(Tab::Spell);
    } else if (p.selectedStyleInTraining) {
        const Data::Style s = *p.selectedStyleInTraining;
        OnStyleTableEntryClick(s);
        SwitchTab(Tab::Style);
    } else {
        SwitchTab(Tab::Foundation);
    }
}

void PopupLearningHelper::OnFoundationTableEntryInit(Data::Model& record, const Labels& labels,
                                                     const Buttons& buttons, const Objects& objects,
                                                     engine::ui::Node&) {
    const Data::Foundation foundation(record.jsonNode);
    const int level = player().Get<int>(foundation.propertyKey());
    const int max = foundation.maxLevel();
    // The row has two bars on the same scale: one for the level reached, one for how far the cap
    // lets it rise.
    const int cap = GetFoundationMaxLevel(foundation, player());
    SetText(At(labels, 0), foundation.name());
    SetText(At(labels, 1), foundation.function());
    SetText(At(labels, 2), FoundationLevelText(level, cap, max));
    SetBar(At(objects, 0), level, max);
    SetBar(At(objects, 3), cap, max);
    SetShown(At(objects, 1), false);
    OnClick(At(buttons, 0), [this, foundation] { OnFoundationTableEntryClick(foundation); });
}

void PopupLearningHelper::OnSpellTableEntryInit(Data::Model& record, const Labels& labels,
                                                const Buttons& buttons, const Objects& objects,
                                                engine::ui::Node& entry) {
    const Data::Spell spell(record.jsonNode);
    const int level = player().GetSpellLevel(spell);
    // A spell the player has not learned stays off the list. Hiding the row and returning early
    // also leaves it without a click handler.
    if (level <= 0) {
        entry.Hide();
        return;
    }
    SetText(At(labels, 0), spell.name());
    SetText(At(labels, 1), spell.GetFunctionText(level));
    SetText(At(labels, 2), LevelText(level, spell.maxLevel()));
    SetBar(At(objects, 0), level, spell.maxLevel());
    SetShown(At(objects, 1), false);
    OnClick(At(buttons, 0), [this, spell] { OnSpellTableEntryClick(spell); });
}

void PopupLearningHelper::OnStyleTableEntryInit(Data::Model& record, const Labels& labels,
                                                const Buttons& buttons, const Objects& objects,
                                                engine::ui::Node& entry) {
    const Data::Style style(record.jsonNode);
    const int level = player().GetStyleLevel(style);
    // As with spells, level 0 means not learned, and the row is hidden before any text is set.
    if (level <= 0) {
        entry.Hide();
        return;
    }
    SetText(At(labels, 0), style.name());
    SetText(At(labels, 1), style.GetFunctionText(level));
    SetText(At(labels, 2), LevelText(level, style.maxLevel()));
    SetText(At(labels, 3), style.Get<std::string>("styleType"));
    SetText(At(labels, 4), std::to_string(style.GetManaRequired(level)));
    SetBar(At(objects, 0), level, style.maxLevel());
    SetShown(At(objects, 1), true);
    OnClick(At(buttons, 0), [this, style] { OnStyleTableEntryClick(style); });
}

// Shared last step of the three click handlers. It reads selectedLevel and
// selectedExperienceRequired, so the caller must set both beforehand.
void PopupLearningHelper::ShowSelected(const std::string& name, const std::string& description,
                                       bool canStudy) {
    // Kept for the notice that OnPurchase starts after the popup has closed.
    selectedName_ = name;
    SetText("SkillInfo/InfoSelected/Name", name);
    SetText("SkillInfo/InfoSelected/Description", description);
    // Shows the level a study would reach, not the present one: at level 3 it reads "LV. 4". For a
    // foundation canStudy compares with the capped limit, so level 5 with cap 5 reads "LV. MAX"
    // even if the maximum is 10.
    SetText("SkillInfo/InfoSelected/Level",
            canStudy ? "LV. " + std::to_string(selectedLevel + 1) : std::string("LV. MAX"));
    SetText("SkillInfo/InfoSelected/Experience", std::to_string(selectedExperienceRequired));
    SetShown(NodeAt("SkillInfo"), true);
    SetShown(NodeAt("SkillInfo/InfoSelected"), true);
    SetShown(NodeAt("SkillInfo/InfoEmpty"), false);
    SetShown(NodeAt("SkillInfo/InfoSelected/Study"), canStudy);
}

void PopupLearningHelper::OnFoundationTableEntryClick(const Data::Foundation& foundation) {
    Data::Player& p = player();
    p.selectedFoundationInTraining = foundation;
    // Resetting the other two keeps the remembered selection unique, which the order of checks in
    // Refresh depends on.
    p.selectedSpellInTraining.reset();
    p.selectedStyleInTraining.reset();
    selectedLevel = p.Get<int>(foundation.propertyKey());
    selectedMaxLevel = GetFoundationMaxLevel(foundation, p);
    selectedLevelKey = foundation.propertyKey();
    // The cost is looked up with the present level, so it is the price of the step from
    // selectedLevel to the next.
    selectedExperienceRequired = foundation.GetExperienceRequired(selectedLevel);
    // A foundation's level sits under its property key with no id record beside it, so OnPurchase
    // must have no id to write.
    selectedKey.reset();
    selectedId.reset();
    SetText("SkillInfo/InfoSelected/Function", foundation.function());
    SetShown(NodeAt("SkillInfo/InfoSelected/Function"), true);
    SetShown(NodeAt("SkillInfo/InfoSelected/StyleTypeMana"), false);
    ShowSelected(foundation.name(), foundation.description(), selectedLevel < selectedMaxLevel);
}

void PopupLearningHelper::OnSpellTableEntryClick(const Data::Spell& spell) {
    Data::Player& p = player();
    p.selectedSpellInTraining = spell;
    p.selectedFoundationInTraining.reset();
    p.selectedStyleInTraining.reset();
    selectedLevel = p.GetSpellLevel(spell);
    selectedMaxLevel = spell.maxLevel();
    // Spell data sits under the spell's id: for an id "x" the level key is "spells.x.level" and
    // the id key "spells.x.id". OnPurchase writes both.
    selectedLevelKey = "spells." + spell.id() + ".level";
    selectedExperienceRequired = spell.GetExperienceRequired(selectedLevel);
    selectedKey = "spells." + spell.id() + ".id";
    selectedId = spell.id();
    // Describes the effect at the next level, in contrast to the list row, which describes the
    // present one. At the maximum there is no next level, so the line below hides the text.
    SetText("SkillInfo/InfoSelected/Function", spell.GetFunctionText(selectedLevel + 1));
    SetShown(NodeAt("SkillInfo/InfoSelected/Function"), selectedLevel != selectedMaxLevel);
    SetShown(NodeAt("SkillInfo/InfoSelected/StyleTypeMana"), false);
    ShowSelected(spell.name(), spell.Get<std::string>("description"), selectedLevel < selectedMaxLevel);
}

void PopupLearningHelper::OnStyleTableEntryClick(const Data::Style& style) {
    Data::Player& p = player();
    p.selectedStyleInTraining = style;
    p.selectedFoundationInTraining.reset();
    p.selectedSpellInTraining.reset();
    selectedLevel = p.GetStyleLevel(style);
    selectedMaxLevel = style.maxLevel();
    // Same layout as for spells, under the "styles." prefix.
    selectedLevelKey = "styles." + style.id() + ".level";
    selectedExperienceRequired = style.GetExperienceRequired(selectedLevel);
    selectedKey = "styles." + style.id() + ".id";
    selectedId = style.id();
    // Function text and mana cost are those of the next level, so both are hidden once the style
    // is at its maximum.
    const bool more = selectedLevel != selectedMaxLevel;
    SetText("SkillInfo/InfoSelected/Function", style.GetFunctionText(selectedLevel + 1));
    SetShown(NodeAt("SkillInfo/InfoSelected/Function"), more);
    SetText("SkillInfo/InfoSelected/StyleTypeMana/StyleTypeName", style.Get<std::string>("styleType"));
    SetText("SkillInfo/InfoSelected/StyleTypeMana/StyleMana",
            std::to_string(style.GetManaRequired(selectedLevel + 1)));
    SetShown(NodeAt("SkillInfo/InfoSelected/StyleTypeMana"), more);
    ShowSelected(style.name(), style.Get<std::string>("description"), selectedLevel < selectedMaxLevel);
}

void PopupLearningHelper::OnPurchase() {
    ButtonSoundController::PlayBtnPurchase();
    // studied_ blocks a second study until the next Init. Without it another click would pay again
    // for the same level, since the selected fields are not updated after a study.
    if (studied_ || selectedLevelKey.empty()) return;
    if (RefuseWithoutEnergy()) return;
    Data::Player& p = player();
    // Tested before experience, so an item at its limit gives the "maxLevel" notice however little
    // experience the player has.
    if (selectedLevel >= selectedMaxLevel) {
        Notice("maxLevel");
        return;
    }
    // Experience equal to the cost is enough and leaves 0.
    if (p.experience() < selectedExperienceRequired) {
        Notice("insufficientExperience");
        return;
    }
    studied_ = true;
    // After the limit check this is selectedLevel + 1, for example 3 to 4; the min restates that
    // the limit is never passed.
    p.Set(selectedLevelKey, std::min(selectedMaxLevel, selectedLevel + 1));
    p.SetExperience(p.experience() - selectedExperienceRequired);
    // Spells and styles also store their own id next to the level; for foundations selectedId is
    // unset and this is skipped.
    if (selectedId && !selectedId->empty() && selectedKey) p.Set(*selectedKey, *selectedId);
    p.SetLastAction(23);
    controller().Action();
    RunFinish();
    controller().ClosePopup();
    // EndDay is handed over as the notice's callback instead of being called here, so the day does
    // not end ahead of the notice.
    controller().noticeHelper.StartNotice(
        "levelUp", [this] { controller().EndDay(); }, selectedName_, 0);
}

}  // namespace Tamarind::Helper
