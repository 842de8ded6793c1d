/*
 * Shows a player's attributes, career and combat values, and lets the strike, the spell and the
 * set of styles be chosen. OpenSelection lists the candidates, and clicks on rows collect choices
 * in strikeSelected, spellSelected and stylesSelected without touching the player.
 * OnConfirmButtonClick writes those choices to the player, redraws the selection and saves. The
 * tabs, the selection overlay and the journal take turns on screen, while the instruction panel
 * fades in and out separately. Methods that work on the player need it to be set, which the entry
 * points check.
 */
#include "game/Helper/PopupStatusHelper.h"

#include <fmt/format.h>

#include "engine/runtime/Runtime.h"
#include "engine/ui/Sprite.h"
#include "game/Controller/CareerSummary.h"
#include "game/Controller/GameController.h"
#include "game/Data/CareerJournal.h"
#include "game/Helper/ButtonSoundController.h"
#include "game/Helper/TableHelper.h"

namespace Tamarind::Helper {

using Controller::GameController;

namespace {
// Wait before hiding the instruction panel when it has no "fade" tween to take the time from.
constexpr double kInstructionFade = 0.25;
}  // namespace

// The result is 1-based to match the nodes Portrait1 to Portrait5; 0 stands for an unlisted name,
// and Refresh then shows no portrait.
int PopupStatusHelper::PortraitOf(const std::string& name) {
    static const char* const names[] = {"陽光毒男", "傲驕港女", "淳厚潮童", "貧賤文青", "內向女神"};
    for (int i = 0; i < 5; ++i)
        if (name == names[i]) return i + 1;
    return 0;
}

// The mood part appears only when it changes the value: 120 against 100 adds the difference of 20
// in brackets, while 100 against 100 gives plain "100". The subtraction is done in 64 bits so that
// it cannot overflow an int.
std::string PopupStatusHelper::AttackText(int attack, int attackWithoutMood) {
    std::string text = std::to_string(attack);
    if (attack != attackWithoutMood)
        text += "(♥" + Data::Player::SignedDifference(int64_t{attack} - attackWithoutMood) + ")";
    return text;
}

// The first of each pair is the name of a label node under "StatusTabs/Career/", where Refresh
// puts the text; renaming one means renaming the node.
std::vector<std::pair<std::string, std::string>> PopupStatusHelper::CareerTexts(const Data::Player& p) {
    const auto summary = Controller::CareerSummary::Of(p);
    return {
        {"Position", summary.position},
        {"Salary", summary.salary},
        {"OfficeIncident", summary.officeIncident},
        {"Challenge", summary.challenge},
        {"Lazyness", summary.lazyness},
        {"Title", summary.title},
        {"Reputation", summary.reputation},
        {"Story", summary.story},
        {"Equipment", summary.equipment},
        {"Book", summary.book},
    };
}

void PopupStatusHelper::Init(std::shared_ptr<Data::Player> shown, std::function<void()> callback) {
    OnFinishPopup = std::move(callback);
    ShowView();
    SetShown(NodeAt("Instruction"), false);
    strikeSelected.reset();
    spellSelected.reset();
    stylesSelected.reset();
    // Without a given player the popup shows the controller's current one, which may itself be
    // null; hence the check before Refresh.
    player = shown ? std::move(shown) : controller().player;
    // Both calls put the tabs back in front, so a popup left in the overlay or the journal opens
    // on its main pane again.
    OnSelectionOverlayClose();
    CloseJournal();
    // Refresh only turns a portrait on, so the one from an earlier player has to be hidden here.
    for (int i = 1; i <= 5; ++i) SetShown(NodeAt("Portrait/Portrait" + std::to_string(i)), false);
    auto button = [this](const char* path) { return dynamic_cast<engine::ui::Button*>(NodeAt(path)); };
    OnClick(button("StatusTabs/Choose/ChooseStrike"), [this] { OpenSelection(Kind::Strike); });
    OnClick(button("StatusTabs/Choose/ChooseSpell"), [this] { OpenSelection(Kind::Spell); });
    OnClick(button("StatusTabs/Choose/ChooseStyles"), [this] { OpenSelection(Kind::Styles); });
    OnClick(button("StatusTabs/Choose/Journal"), [this] { OpenJournal(); });
    OnClick(button("SelectionOverlay/Confirm"), [this] { OnConfirmButtonClick(); });
    OnClick(button("SelectionOverlay/Close"), [this] { OnSelectionOverlayClose(); });
    OnClick(button("Journal/Close"), [this] { CloseJournal(); });
    OnClick(button("Help"), [this] { OpenInstruction(); });
    if (player) Refresh();
}

// Dereferences player without a check, so the caller must make sure it is set, as Init does.
void PopupStatusHelper::Refresh() {
    const Data::Player& p = *player;
    SetText("Description", p.description());
    // The stored index counts from 0 and the label from 1, with two digits: index 0 reads "01".
    SetText("SaveIndex", fmt::format("{:02d}", p.saveIndex() + 1));
    if (const int portrait = PortraitOf(p.name()))
        SetShown(NodeAt("Portrait/Portrait" + std::to_string(portrait)), true);
    const std::pair<const char*, int> attributes[] = {{"Strength", p.strength()},
                                                      {"Body", p.body()},
                                                      {"Speed", p.speed()},
                                                      {"Mind", p.mind()},
                                                      {"Luck", p.luck()}};
    // The key serves both nodes: "Strength" fills the label Strength and the bar SliderStrength.
    // Bars are measured against 40, so a value of 20 is drawn as 20 of 40.
    for (const auto& [key, value] : attributes) {
        SetText(std::string("StatusTabs/Attributes/") + key, std::to_string(value));
        SetBar(NodeAt(std::string("StatusTabs/Attributes/Slider") + key), value, 40);
    }
    for (const auto& [key, text] : CareerTexts(p)) SetText("StatusTabs/Career/" + key, text);
    SetText("StatusTabs/Combat/Health", std::to_string(p.healthMax()));
    SetText("StatusTabs/Combat/Mana", std::to_string(p.manaMax()));
    SetText("StatusTabs/Combat/Attack", AttackText(p.attack(), p.attackWithoutMood()));
    SetText("StatusTabs/Combat/Defense", std::to_string(p.defense()) + "%");
    SetText("StatusTabs/Combat/Shield", std::to_string(p.shield()) + "%");
    SetText("StatusTabs/Combat/Dodge", std::to_string(p.dodge()) + "%");
    SetText("StatusTabs/Combat/Hitrate", std::to_string(p.hitrate()) + "%");
    SetText("StatusTabs/Combat/Explode", std::to_string(p.explode()) + "%");
    SetText("StatusTabs/Combat/Tackle", std::to_string(p.tackle()));
    RefreshSelection();
}

// Redraws the chosen strike, spell and styles. It is separate from Refresh because a confirmed
// selection changes these and needs a redraw of its own.
void PopupStatusHelper::RefreshSelection() {
    Data::Player& p = *player;
    // Both resets come before selectedSpell and selectedStyles are read below, so the labels show
    // the state they leave behind.
    p.ResetSelectedSpell();
    p.ResetSelectedStyles();
    const auto n = [](int v) { return std::to_string(v); };
    if (p.strike) {
        const int level = p.GetStyleLevel(*p.strike);
        SetText("StatusTabs/Strike/Title", p.strike->name());
        SetText("StatusTabs/Strike/Level", n(level));
        SetText("StatusTabs/Strike/Description", p.strike->GetFunctionText(level));
        SetText("StatusTabs/Strike/Mana", n(p.strike->GetManaRequired(level)));
    } else {
        // Labels are emptied when nothing is chosen; otherwise the previous choice's text would
        // stay on screen.
        for (const char* key : {"Title", "Level", "Description", "Mana"})
            SetText(std::string("StatusTabs/Strike/") + key, "");
    }
    if (p.selectedSpell) {
        const int level = p.GetSpellLevel(*p.selectedSpell);
        SetText("StatusTabs/Spell/Title", p.selectedSpell->name());
        SetText("StatusTabs/Spell/Level", n(level));
        SetText("StatusTabs/Spell/Description", p.selectedSpell->GetFunctionText(level));
    } else {
        for (const char* key : {"Title", "Level", "Description"})
            SetText(std::string("StatusTabs/Spell/") + key, "");
    }
    if (TableHelper* table = TableAt("StatusTabs/SelectedStyles/List"))
        table->Init(p.selectedStyles, [this](Data::Model& record, const Labels& labels, const Buttons&,
                                             const Objects&, engine::ui::Node&) {
            // The table hands over a plain Model, so the style is rebuilt from its JSON node to
            // reach the style methods.
            const Data::Style style(record.jsonNode);
            const int level = player->GetStyleLevel(style);
            SetText(At(labels, 0), style.name());
            SetText(At(labels, 1), style.GetFunctionText(level));
            SetText(At(labels, 2), std::to_string(level));
            SetText(At(labels, 3), std::to_string(style.GetManaRequired(level)));
        });
}

void PopupStatusHelper::OpenSelection(Kind kind) {
    ButtonSoundController::PlayBtnOK2();
    if (!player) return;
    SetShown(NodeAt("StatusTabs"), false);
    SetShown(NodeAt("SelectionOverlay"), true);
    if (auto* title = dynamic_cast<engine::ui::Sprite*>(NodeAt("SelectionOverlay/TitleSprite")))
        title->image = kind == Kind::Spell ? "title_09" : "title_08";
    SetShown(NodeAt("SelectionOverlay/SlotGroup"), kind == Kind::Styles);
    Data::Player& p = *player;
    std::vector<Data::Model> records;
    if (kind == Kind::Spell) {
        for (const auto& spell : SortedBySort(p.spells())) records.push_back(spell);
    } else {
        for (const auto& style : SortedBySort(p.styles())) {
            // The two lists exclude each other's choices: a selected style is not offered as
            // strike, and the strike is not offered as a style. One style therefore cannot be
            // picked for both roles.
            const bool listed =
                kind == Kind::Strike ? !p.GetStyleSelected(style) : !p.GetStyleIsStrike(style);
            if (listed) records.push_back(style);
        }
    }
    if (kind == Kind::Styles) {
        // Must happen before the rows are filled, because filling adds the styles already selected
        // and takes a slot for each. With coreStyle 3 and one style selected, slotLeft ends at 2.
        stylesSelected = std::vector<Data::Style>();
        slotLeft = p.coreStyle();
    }
    // Cleared here because both ways of filling below only append to it.
    listedIds.clear();
    if (TableHelper* table = TableAt("SelectionOverlay/Selection/List")) {
        table->Init(records, [this, kind](Data::Model& record, const Labels& labels, const Buttons& buttons,
                                          const Objects& objects, engine::ui::Node& entry) {
            FillOverlayEntry(record, labels, buttons, objects, entry, kind);
        });
    } else {
        // Without a view the choices still count their slots.
        for (const auto& record : records) {
            listedIds.push_back(record.Get<std::string>("id"));
            if (kind == Kind::Styles && p.GetStyleSelected(Data::Style(record.jsonNode))) {
                stylesSelected->push_back(Data::Style(record.jsonNode));
                --slotLeft;
            }
        }
    }
    SetText("SelectionOverlay/SlotGroup/SlotLeft", std::to_string(slotLeft));
}

// Fills one candidate row and, for styles, also does the bookkeeping: a style already selected
// joins stylesSelected and uses up a slot. For that kind stylesSelected must already hold a
// vector, which OpenSelection ensures.
void PopupStatusHelper::FillOverlayEntry(const Data::Model& record, const Labels& labels,
                                         const Buttons& buttons, const Objects& objects,
                                         engine::ui::Node& entry, Kind kind) {
    Data::Player& p = *player;
    listedIds.push_back(record.Get<std::string>("id"));
    bool marked = false;
    if (kind == Kind::Spell) {
        const Data::Spell spell(record.jsonNode);
        const int level = p.GetSpellLevel(spell);
        SetText(At(labels, 0), spell.name());
        SetText(At(labels, 1), spell.GetFunctionText(level));
        SetText(At(labels, 2), "LV. " + std::to_string(level));
        SetText(At(labels, 3), "");
        SetText(At(labels, 4), "");
        SetBar(At(objects, 0), level, spell.maxLevel());
        marked = p.GetSpellIsSelected(spell);
    } else {
        const Data::Style style(record.jsonNode);
        const int level = p.GetStyleLevel(style);
        SetText(At(labels, 0), style.name());
        SetText(At(labels, 1), style.GetFunctionText(level));
        SetText(At(labels, 2), "LV. " + std::to_string(level));
        SetText(At(labels, 3), style.Get<std::string>("styleType"));
        SetText(At(labels, 4), std::to_string(style.GetManaRequired(level)));
        SetBar(At(objects, 0), level, style.maxLevel());
        // In the strike list the mark means the current strike; in the styles list it means a
        // selected style.
        marked = kind == Kind::Strike ? p.GetStyleIsStrike(style) : p.GetStyleSelected(style);
        if (kind == Kind::Styles && marked) {
            stylesSelected->push_back(style);
            --slotLeft;
        }
    }
    SetShown(At(objects, 1), marked);
    // The record is copied for the later click, but the row is captured by reference, so the
    // handler must not be called after the row is destroyed.
    const Data::Model kept = record;
    OnClick(At(buttons, 0), [this, kept, &entry, kind] { OnTableEntrySelect(kept, entry, kind); });
}

// The check node's visibility is the row's toggle state for styles; a row without such a node
// counts as unmarked.
bool PopupStatusHelper::MarkShown(engine::ui::Node& entry) {
    const engine::ui::Node* check = entry.Find("Check");
    return check && check->shown();
}

void PopupStatusHelper::SetMark(engine::ui::Node& entry, bool shown) {
    if (engine::ui::Node* check = entry.Find("Check")) check->SetShown(shown);
}

void PopupStatusHelper::OnTableEntrySelect(const Data::Model& record, engine::ui::Node& entry, Kind kind) {
    // Strike and spell are single choices: the marks of all rows are cleared, then the clicked one
    // is set, and a later click replaces the pending choice.
    if (kind != Kind::Styles) {
        if (engine::ui::Node* list = NodeAt("SelectionOverlay/Selection/List"))
            for (const auto& child : list->children()) SetMark(*child, false);
        SetMark(entry, true);
        if (kind == Kind::Strike)
            strikeSelected = Data::Style(record.jsonNode);
        else
            spellSelected = Data::Spell(record.jsonNode);
        return;
    }
    if (!stylesSelected) stylesSelected = std::vector<Data::Style>();
    const std::string id = record.Get<std::string>("id");
    if (MarkShown(entry)) {
        SetMark(entry, false);
        auto& chosen = *stylesSelected;
        // Searches by id because the stored style is a separate object from the clicked record;
        // erasing invalidates the iterator, hence the break right after it.
        for (auto it = chosen.begin(); it != chosen.end(); ++it)
            if (it->id() == id) {
                chosen.erase(it);
                break;
            }
        ++slotLeft;
    } else if (slotLeft > 0) {
        SetMark(entry, true);
        stylesSelected->push_back(Data::Style(record.jsonNode));
        --slotLeft;
    }
    SetText("SelectionOverlay/SlotGroup/SlotLeft", std::to_string(slotLeft));
}

void PopupStatusHelper::OnConfirmButtonClick() {
    ButtonSoundController::PlayBtnOK2();
    if (!player) return;
    Data::Player& p = *player;
    // An unset choice leaves the player's present one alone.
    if (strikeSelected) p.SetStyleStrike(*strikeSelected);
    if (spellSelected) p.SetSpellSelected(*spellSelected);
    // An empty vector differs from an unset one: it means that every style was unmarked, and the
    // loops below then clear the old flags and set none.
    if (stylesSelected) {
        p.ResetSelectedStyles();
        // The old flags go first, so a style that was unmarked in the overlay does not stay
        // selected beside the new ones.
        for (const auto& style : p.selectedStyles) p.Set("styles." + style.id() + ".selected", "false");
        for (const auto& style : *stylesSelected) p.SetStyleSelected(style);
    }
    OnSelectionOverlayClose();
    // Comes after the writes above so that the labels show the new choice.
    RefreshSelection();
    controller().SavePlayerPref(p);
}

void PopupStatusHelper::OnSelectionOverlayClose() {
    SetShown(NodeAt("StatusTabs"), true);
    SetShown(NodeAt("SelectionOverlay"), false);
}

// Works as a toggle: the help button opens the panel when it is hidden and closes it when it is
// shown.
void PopupStatusHelper::OpenInstruction() {
    engine::ui::Node* panel = NodeAt("Instruction");
    if (!panel) return;
    // Cancels a hide still waiting from an earlier press. The panel counts as shown until that
    // hide runs, so a second press during the fade-out starts it over with a single hide pending.
    engine::Runtime::Current().StopAll(this);
    auto* fade = panel->FindTween("fade");
    if (panel->shown()) {
        ButtonSoundController::PlayBtnBack();
        if (fade) fade->PlayReverse();
        // Hiding waits for the reversed fade, since hiding at once would cut the animation off.
        engine::Runtime::Current().After(this, fade ? fade->TotalTime() : kInstructionFade,
                                         [panel] { panel->Hide(); });
    } else {
        ButtonSoundController::PlayBtnOK3();
        panel->Show();
        if (fade) fade->Restart(true);
    }
}

void PopupStatusHelper::OpenJournal() {
    ButtonSoundController::PlayBtnOK2();
    if (!player) return;
    const auto entries = Data::CareerJournal(*player).NewestFirst();
    // Copied into plain Models, the element type the table's rows are built from.
    std::vector<Data::Model> rows(entries.begin(), entries.end());
    if (TableHelper* table = TableAt("Journal/Entries/List")) table->Init(rows);
    // The placeholder appears only when the journal has no entries.
    SetShown(NodeAt("Journal/Empty"), rows.empty());
    SetShown(NodeAt("StatusTabs"), false);
    SetShown(NodeAt("Journal"), true);
}

void PopupStatusHelper::CloseJournal() {
    SetShown(NodeAt("Journal"), false);
    SetShown(NodeAt("StatusTabs"), true);
}

}  // namespace Tamarind::Helper
