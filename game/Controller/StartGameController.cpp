/*
 * Fills the save list with one row per usable slot plus a new-game row, and acts on the entry
 * touched. Refresh builds rows_ and passes their players to the table; OnTableEntryInit finds the
 * row behind a record and sets up its labels and button. From there a save is continued through
 * OnGo, a broken one goes through the restore popup, and the last row leads to the character
 * choice. rows_ is the shared state: restoring_ and the restore buttons hold indexes into it.
 */
#include "game/Controller/StartGameController.h"

#include "engine/json/JsonNode.h"
#include "engine/log/Log.h"
#include "game/Controller/MainController.h"
#include "game/Controller/SelectCharacterController.h"
#include "game/Data/SaveHistory.h"

namespace Tamarind::Controller {

using Data::SaveHistory;
using engine::ui::Label;

namespace {
void SetShown(engine::ui::Node* node, bool shown) {
    if (node) node->SetShown(shown);
}
}  // namespace

StartGameController::StartGameController(MainController& main, engine::ui::Node* screen)
    : SaveListScreen(main, screen) {
    if (!panel) return;
    restorePopup_ = panel->Find("Restore");
    SetShown(restorePopup_, false);
    if (auto* ok = panel->FindAs<engine::ui::Button>("Restore/Window/Ok"))
        ok->onClick = [this] { ConfirmRestore(); };
    if (auto* cancel = panel->FindAs<engine::ui::Button>("Restore/Window/Cancel"))
        cancel->onClick = [this] { CancelRestore(); };
}

void StartGameController::Refresh() {
    // restoring_ is an index into rows_, so it is dropped together with the old rows and the popup
    // is closed.
    rows_.clear();
    SetShown(restorePopup_, false);
    restoring_.reset();
    const int last = mainController.profile.currentSaveIndex();
    // currentSaveIndex is included: with 2, slots 0, 1 and 2 are looked at.
    for (int slot = 0; slot <= last; ++slot) {
        // The endless save stands for its slot; a broken one falls back the
        // way an absent one does unless it can be restored.
        for (bool endless : {true, false}) {
            const auto state = SaveHistory::StateOf(slot, endless);
            if (state == SaveHistory::State::Good) {
                Row row{Row::Kind::Save, slot, endless, 0, Data::Player::FromSlot(slot, endless)};
                // Each break ends the slot, so it gets one row at most. A save that reports Good
                // but yields a player without a node gives no row, and the loop goes on to the
                // slot's normal save.
                if (row.player.HasNode()) {
                    rows_.push_back(std::move(row));
                    break;
                }
            } else if (state == SaveHistory::State::Broken) {
                if (auto previous = SaveHistory::NewestRestorable(slot, endless)) {
                    rows_.push_back(
                        {Row::Kind::Restorable, slot, endless, previous->generation, previous->player});
                    break;
                }
                engine::Log::Error("[Player] {} does not load and has no previous save",
                                   Data::Player::SlotKey(slot, endless));
            }
        }
    }
    // The new-game row gets an empty object of its own, so that OnTableEntryInit can tell it from
    // the others by its node.
    rows_.push_back({Row::Kind::NewGame, 0, false, 0, Data::Player(engine::json::JsonNode::MakeObject())});

    std::vector<Data::Model> records;
    for (const auto& row : rows_) records.push_back(row.player);
    FillTable(records);
}

void StartGameController::OnTableEntryInit(Data::Model& record, const std::vector<Label*>& labels,
                                           const std::vector<engine::ui::Button*>& buttons,
                                           const std::vector<engine::ui::Node*>& gameObjects,
                                           engine::ui::Node& entry) {
    // Rows are matched by node identity, not by content: two saves with equal values remain
    // distinct. This relies on the table's records sharing the nodes of rows_; a record that
    // matches no row is left as it is.
    size_t index = 0;
    while (index < rows_.size() && rows_[index].player.jsonNode != record.jsonNode) ++index;
    if (index == rows_.size()) return;
    const Row& row = rows_[index];
    // A save's record carries its character's id, which would name every
    // career of one character alike: entries are named by their slot.
    entry.name = row.kind == Row::Kind::NewGame ? "new" : "slot" + std::to_string(row.slot);
    auto label = [&labels](size_t i) -> engine::ui::Node* { return i < labels.size() ? labels[i] : nullptr; };
    auto* button = buttons.empty() ? nullptr : buttons[0];

    const bool isSave = row.kind != Row::Kind::NewGame;
    // isSave covers restorable rows too. Labels 0 to 3 belong to saves, 4 to the new-game entry, 5
    // marks an endless save and 6 one that has to be restored.
    for (size_t i = 0; i < 4; ++i) SetShown(label(i), isSave);
    SetShown(label(4), !isSave);
    SetShown(label(5), isSave && row.player.endless());
    SetShown(label(6), row.kind == Row::Kind::Restorable);
    if (!isSave)
        for (auto* object : gameObjects) SetShown(object, false);

    if (row.kind == Row::Kind::NewGame) {
        if (button) button->onClick = [this] { SelectCharacter(); };
        return;
    }
    // Has to come before the restore handler is set: it fills button 0 as well, and for a
    // restorable row the handler below must be the one that stays.
    FillSaveEntry(row.player, row.slot, labels, buttons);
    if (row.kind == Row::Kind::Restorable && button)
        button->onClick = [this, index] { OnRestoreClick(index); };
}

void StartGameController::OnRestoreClick(size_t index) {
    // The index was captured when the entry was built, so it is checked against the present rows.
    if (index >= rows_.size() || rows_[index].kind != Row::Kind::Restorable) return;
    MainController::PlaySound("btnOK2");
    restoring_ = index;
    const Row& row = rows_[index];
    // Slots count from 0 but are shown from 1: slot 0 reads "第 1 格". The date and time are those
    // of the previous save on offer.
    if (auto* text = panel->FindAs<Label>("Restore/Window/Text"))
        text->SetText("第 " + std::to_string(row.slot + 1) +
                      " 格的存檔無法讀取。\n還原到上一個存檔？\n遊戲日期：" + GameDate(row.player) +
                      "\n最後上線時間：" + LastOnline(row.player.serverTime()));
    SetShown(restorePopup_, true);
}

void StartGameController::ConfirmRestore() {
    if (!restoring_ || *restoring_ >= rows_.size()) return;
    const Row row = rows_[*restoring_];
    MainController::PlaySound("btnPush");
    // A failed restore is logged only; the list is rebuilt in both cases and shows the slot as it
    // now stands.
    if (!SaveHistory::Restore(row.slot, row.endless, row.generation))
        engine::Log::Error("[Player] {} could not be restored", Data::Player::SlotKey(row.slot, row.endless));
    Init();
}

void StartGameController::CancelRestore() {
    MainController::PlaySound("btnBack");
    restoring_.reset();
    SetShown(restorePopup_, false);
}

void StartGameController::OnGo() {
    if (!selectedPlayer) return;
    Data::Player player = *selectedPlayer;
    Hide();
    const bool endless = player.endless();
    if (endless) {
        // An endless career gets its own day cap, and one standing at day 1800 goes on from 1801;
        // other days are kept.
        player.maxDay = 99999;
        if (player.day() == 1800) player.SetDay(1801);
    }
    mainController.StartGame(player, endless);
}

void StartGameController::SelectCharacter() {
    // The character screen is prepared and shown before this one hides.
    mainController.selectCharacterController->Init();
    SetShown(mainController.objSelectCharacterPanel, true);
    Hide();
}

void StartGameController::SavePlayerPref() {
    if (selectedPlayer) SavePlayerPref(*selectedPlayer);
}

void StartGameController::SavePlayerPref(Data::Player& player) {
    // The uploaded text is made after the local save, from the same player.
    player.Save();
    mainController.Upload(player.ToString());
}

}  // namespace Tamarind::Controller
