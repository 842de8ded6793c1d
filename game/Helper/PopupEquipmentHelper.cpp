/*
 * Fills a shop list from the equipment collection and carries out a purchase paid in cash. A row
 * captures the level it was drawn with, and its button hands that level to OnPurchase. A
 * successful purchase charges the player, runs the item's operations, closes the popup and leaves
 * ending the day to the notice's callback. Only one purchase goes through per Init.
 */
#include "game/Helper/PopupEquipmentHelper.h"

#include "engine/text/Format.h"
#include "game/Controller/GameController.h"
#include "game/Helper/ButtonSoundController.h"
#include "game/Helper/TableHelper.h"

namespace Tamarind::Helper {

using Controller::GameController;

void PopupEquipmentHelper::Init(std::function<void()> callback) {
    OnFinishPopup = std::move(callback);
    purchased_ = false;
    ShowView();
    Refresh();
}

void PopupEquipmentHelper::Refresh() {
    const Data::Player& p = player();
    SetText("Header/Capacity", std::to_string(p.equipmentCapacity()));
    SetText("Header/Amount", std::to_string(p.equipmentAmount()));
    SetBar(NodeAt("Header/CapacityBar"), p.equipmentAmount(), p.equipmentCapacity());
    TableHelper* table = TableAt("Scroll/List");
    if (!table || !GameController::equipments) return;
    table->Init(
        GameController::equipments->collection,
        [this](Data::Model& record, const Labels& labels, const Buttons& buttons, const Objects& objects,
               engine::ui::Node& entry) { OnTableEntryInit(record, labels, buttons, objects, entry); });
}

void PopupEquipmentHelper::OnTableEntryInit(Data::Model& record, const Labels& labels, const Buttons& buttons,
                                            const Objects& objects, engine::ui::Node&) {
    const Data::Equipment equipment(record.jsonNode);
    // The level doubles as the index of the step on offer: at n = 2 the row shows name,
    // description and price number 2, and a click pays LevelPrice(2).
    const int n = player().Get<int>("equipments." + equipment.id() + ".level");
    const int max = equipment.maxLevel();
    if (n >= max) {
        SetText(At(labels, 0), equipment.maxLevelName());
        SetText(At(labels, 2), kMaxLevelText);
        SetText(At(labels, 1), equipment.maxLevelDescription());
        SetText(At(labels, 3), "");
        SetBar(At(objects, 0), 1, 1);
        SetShown(At(objects, 1), false);
        SetShown(At(buttons, 0), false);
        return;
    }
    SetText(At(labels, 0), equipment.LevelName(n));
    SetText(At(labels, 1), equipment.LevelDescription(n));
    SetText(At(labels, 2), "LV. " + std::to_string(n));
    SetText(At(labels, 3), engine::text::Grouped(int64_t{equipment.LevelPrice(n)}));
    SetShown(At(buttons, 0), true);
    // Captures by value because equipment and n are locals, gone by the time of a click.
    OnClick(At(buttons, 0), [this, equipment, n] { OnPurchase(equipment, n); });
    SetBar(At(objects, 0), n, max);
    SetShown(At(objects, 1), true);
}

void PopupEquipmentHelper::OnPurchase(const Data::Equipment& equipment, int level) {
    ButtonSoundController::PlayBtnPurchase();
    // The rows keep the level they were drawn with, so purchased_ stops a second click from
    // charging for the same step again.
    if (purchased_ || level >= equipment.maxLevel()) return;
    if (RefuseWithoutEnergy()) return;
    Data::Player& p = player();
    const int price = equipment.LevelPrice(level);
    // Cash equal to the price is enough, whereas an amount equal to the capacity already counts as
    // full.
    if (p.cash() < price) {
        Notice("insufficientCash");
        return;
    }
    if (!equipment.ignoreCapacity() && p.equipmentAmount() >= p.equipmentCapacity()) {
        Notice("insufficientEquipmentCapacity");
        return;
    }
    purchased_ = true;
    // No level is written here; beyond the cash, the item's effects come from its operations.
    p.SetCash(p.cash() - price);
    Data::Operation::ExecuteAll(equipment.operations(), p, equipment.variables(), &equipment);
    p.SetLastAction(26);
    controller().Action();
    RunFinish();
    controller().ClosePopup();
    controller().noticeHelper.StartNotice(
        "levelUp", [this] { controller().EndDay(); }, equipment.LevelName(level), 0);
}

}  // namespace Tamarind::Helper
