#pragma once

#include "game/Data/Challenge.h"
#include "game/Data/Model.h"
#include "game/Helper/DayPopup.h"

namespace Tamarind::Helper {

// Challenges: experience spent on one draws a challenge incident of its pool
// and counts as the day's office action.
class PopupChallengeHelper : public DayPopup {
public:
    using DayPopup::DayPopup;
    void Init(std::function<void()> callback);
    void Refresh();
    void RefreshMeta();
    void OnTableEntryInit(Data::Model& record, const Labels& labels, const Buttons& buttons,
                          const Objects& objects, engine::ui::Node& entry);
    void OnSelect(const Data::Challenge& challenge);

    int challengesTotal = 0;
    int challengesCompleted = 0;

private:
    bool selected_ = false;
};

}  // namespace Tamarind::Helper
