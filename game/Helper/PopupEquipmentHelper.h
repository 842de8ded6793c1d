#pragma once

#include "game/Data/Equipment.h"
#include "game/Data/Model.h"
#include "game/Helper/DayPopup.h"

namespace Tamarind::Helper {

// Furniture and gear for home, bought level by level with cash within the
// player's equipment capacity (unless an item ignores it).
class PopupEquipmentHelper : public DayPopup {
public:
    using DayPopup::DayPopup;
    void Init(std::function<void()> callback);
    void Refresh();
    void OnTableEntryInit(Data::Model& record, const Labels& labels, const Buttons& buttons,
                          const Objects& objects, engine::ui::Node& entry);
    void OnPurchase(const Data::Equipment& equipment, int level);

private:
    bool purchased_ = false;
};

}  // namespace Tamarind::Helper
