/*
 * Shows the content's characters as a table and hands the chosen one to the character settings
 * screen. Init shows the panel and calls Refresh, which copies the records into the table;
 * OnTableEntryInit then fills an entry and wires its button to CharacterSetting. The panel and its
 * table may be missing, and the steps that need them are then skipped.
 */
#include "game/Controller/SelectCharacterController.h"

#include "engine/log/Log.h"
#include "game/Controller/CharacterSettingController.h"
#include "game/Controller/GameController.h"
#include "game/Controller/MainController.h"
#include "game/Helper/TableHelper.h"

namespace Tamarind::Controller {

using engine::ui::Label;

SelectCharacterController::SelectCharacterController(MainController& main, engine::ui::Node* screen)
    : mainController(main), panel(screen) {
    // Without a panel tableResults stays null, so Refresh returns at once.
    if (!panel) return;
    if (auto* list = panel->Find("ListFrame/Scroll/List"))
        tableResults = list->GetComponent<Helper::TableHelper>();
    // A missing list is logged and the screen still works as far as it can: Back is wired below
    // and Refresh does nothing.
    if (!tableResults)
        engine::Log::Error("Menu: \"{}\" has no list with a TableHelper at ListFrame/Scroll/List",
                           panel->name);
    if (auto* back = panel->FindAs<engine::ui::Button>("Back")) back->onClick = [this] { OnBack(); };
    panel->Hide();
}

void SelectCharacterController::Init() {
    if (panel) panel->Show();
    if (mainController.objCharacterSettingPanel) mainController.objCharacterSettingPanel->Hide();
    Refresh();
}

void SelectCharacterController::Refresh() {
    if (!tableResults) return;
    std::vector<Data::Model> records;
    // Records travel as plain Data::Model, the type the table takes; OnTableEntryInit builds a
    // Character again from the jsonNode. When no characters are loaded, the table is still
    // initialised, with an empty list.
    if (GameController::characters)
        for (const auto& character : GameController::characters->collection) records.push_back(character);
    tableResults->Init(records, [this](Data::Model& record, const std::vector<Label*>& labels,
                                       const std::vector<engine::ui::Button*>& buttons,
                                       const std::vector<engine::ui::Node*>& gameObjects, engine::ui::Node&) {
        OnTableEntryInit(record, labels, buttons, gameObjects);
    });
}

void SelectCharacterController::OnTableEntryInit(Data::Model& record, const std::vector<Label*>& labels,
                                                 const std::vector<engine::ui::Button*>& buttons,
                                                 const std::vector<engine::ui::Node*>& gameObjects) {
    const Data::Character character(record.jsonNode);
    const int number = CharacterSettingController::CharacterNumber(character.id());
    // Objects 1 to 5 are hidden first so that just the one matching the character's number ends up
    // shown: for number 3, object 3 is shown and 1, 2, 4 and 5 stay hidden. Object 0 is left alone
    // unless it is among the labels or buttons.
    for (size_t i = 1; i <= 5 && i < gameObjects.size(); ++i)
        if (gameObjects[i]) gameObjects[i]->Hide();
    if (number > 0 && static_cast<size_t>(number) < gameObjects.size() && gameObjects[number])
        gameObjects[number]->Show();
    if (!labels.empty() && labels[0]) labels[0]->SetText(character.name());
    if (buttons.empty() || !buttons[0]) return;
    // Without a valid number there is no index to open, so the entry keeps its name but its button
    // is disabled.
    if (number <= 0) {
        engine::Log::Error("characters: {}: the id has no character number at position 10", character.id());
        buttons[0]->enabled = false;
        return;
    }
    // Character numbers start at 1, the settings screen's index at 0: number 1 opens index 0.
    buttons[0]->onClick = [this, number] { CharacterSetting(number - 1); };
}

void SelectCharacterController::CharacterSetting(int selectedCharacterId) {
    MainController::PlaySound("btnOK2");
    // The settings are set up for the character before the panels are swapped.
    mainController.characterSettingController->Init(selectedCharacterId);
    if (mainController.objSelectCharacterPanel) mainController.objSelectCharacterPanel->Hide();
    if (panel) panel->Hide();
    if (mainController.objCharacterSettingPanel) mainController.objCharacterSettingPanel->Show();
}

void SelectCharacterController::OnBack() {
    if (mainController.objMenuPanel) mainController.objMenuPanel->Show();
    MainController::PlaySound("btnBack");
    if (panel) panel->Hide();
}

}  // namespace Tamarind::Controller
