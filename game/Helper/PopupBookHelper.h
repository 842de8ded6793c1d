#pragma once

#include "game/Data/Book.h"
#include "game/Data/Model.h"
#include "game/Helper/DayPopup.h"

namespace Tamarind::Helper {

// The bookshelf: every book of the content, bought level by level with cash;
// a study step is the day's action.
class PopupBookHelper : public DayPopup {
public:
    using DayPopup::DayPopup;
    void Init(std::function<void()> callback);
    void Refresh();
    void OnTableEntryInit(Data::Model& record, const Labels& labels, const Buttons& buttons,
                          const Objects& objects, engine::ui::Node& entry);
    void OnPurchase(const Data::Book& book, int level);

private:
    // Set by a purchase until the next Init: the popup is closing.
    bool purchased_ = false;
};

}  // namespace Tamarind::Helper
