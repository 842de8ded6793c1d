#pragma once

#include "game/Data/Contest.h"
#include "game/Data/Model.h"
#include "game/Helper/DayPopup.h"

namespace Tamarind::Helper {

// Contests: an open contest is entered stage by stage for a fee, each stage
// a battle against the stage's opponent; only a victory advances it.
class PopupContestHelper : public DayPopup {
public:
    using DayPopup::DayPopup;
    void Init(std::function<void()> callback);
    void Refresh();
    void OnTableEntryInit(Data::Model& record, const Labels& labels, const Buttons& buttons,
                          const Objects& objects, engine::ui::Node& entry);
    void OnPurchase(const Data::Contest& contest, int level);
    void OnFinishContest();

private:
    bool entered_ = false;
};

}  // namespace Tamarind::Helper
