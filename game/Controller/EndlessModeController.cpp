/*
 * Lists the saves that can go on in endless mode and starts the chosen one. `Refresh` collects
 * rows from the save slots and hands their records to the table, which calls back
 * `OnTableEntryInit` for an entry; `OnGo` turns the selected career into an endless one.
 */
#include "game/Controller/EndlessModeController.h"

#include "game/Controller/MainController.h"

namespace Tamarind::Controller {

using engine::ui::Label;

void EndlessModeController::Refresh() {
    rows_.clear();
    const int last = mainController.profile.currentSaveIndex();
    for (int slot = 0; slot <= last; ++slot) {
        Data::Player save = Data::Player::FromSlot(slot, true);
        // The slot's endless save wins; the normal one is read only where there is none, so a slot
        // gives one row at most.
        if (!save.HasNode()) save = Data::Player::FromSlot(slot, false);
        if (save.HasNode() && save.day() >= kLastNormalDay) rows_.push_back({slot, save});
    }
    std::vector<Data::Model> records;
    for (const auto& row : rows_) records.push_back(row.player);
    FillTable(records);
}

void EndlessModeController::OnTableEntryInit(Data::Model& record, const std::vector<Label*>& labels,
                                             const std::vector<engine::ui::Button*>& buttons,
                                             const std::vector<engine::ui::Node*>&, engine::ui::Node& entry) {
    for (const auto& row : rows_) {
        // The record carries no slot, so its row is found by the identity of the shared JSON node,
        // not by comparing contents.
        if (row.player.jsonNode != record.jsonNode) continue;
        if (row.player.day() < kLastNormalDay) {
            entry.Hide();
            return;
        }
        entry.name = "slot" + std::to_string(row.slot);  // not the character's id the record carries
        FillSaveEntry(row.player, row.slot, labels, buttons);
        return;
    }
}

void EndlessModeController::OnGo() {
    if (!selectedPlayer) return;
    Data::Player player = *selectedPlayer;
    if (mainController.objMenuPanel) mainController.objMenuPanel->Hide();
    Hide();
    player.maxDay = kEndlessMaxDay;
    player.SetEndless(true);
    // A career at day 1800 moves on to 1801; an endless save at day 2400 keeps its day.
    if (player.day() == kLastNormalDay) player.SetDay(kLastNormalDay + 1);
    mainController.StartGame(player, true);
}

}  // namespace Tamarind::Controller
