#pragma once

#include <vector>

#include "game/Controller/SaveListScreen.h"

namespace Tamarind::Controller {

// The save slot screen: every slot's save in slot order (the endless save
// where there is one), the new-game entry last, the summary of the touched
// save and the continue button. A slot whose save does not load is listed by
// its newest previous save that does, with an offer to restore it.
class StartGameController : public SaveListScreen {
public:
    StartGameController(MainController& mainController, engine::ui::Node* panel);

    void Refresh() override;
    void OnGo() override;
    void SelectCharacter();
    // Stores the save locally, then uploads it.
    void SavePlayerPref();
    void SavePlayerPref(Data::Player& player);

    // One listed entry.
    struct Row {
        enum class Kind { Save, Restorable, NewGame } kind = Kind::NewGame;
        int slot = 0;
        bool endless = false;
        int generation = 0;   // Restorable: the previous save offered
        Data::Player player;  // Restorable: that previous save
    };
    const std::vector<Row>& rows() const { return rows_; }

    // The restore offer of a broken slot: asks for confirmation first.
    void OnRestoreClick(size_t row);
    void ConfirmRestore();
    void CancelRestore();

protected:
    void OnTableEntryInit(Data::Model& record, const std::vector<engine::ui::Label*>& labels,
                          const std::vector<engine::ui::Button*>& buttons,
                          const std::vector<engine::ui::Node*>& gameObjects,
                          engine::ui::Node& entry) override;

private:
    std::vector<Row> rows_;
    engine::ui::Node* restorePopup_ = nullptr;
    std::optional<size_t> restoring_;
};

}  // namespace Tamarind::Controller
