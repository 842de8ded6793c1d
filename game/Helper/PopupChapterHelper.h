#pragma once

#include "game/Data/Milestone.h"
#include "game/Data/Model.h"
#include "game/Helper/DayPopup.h"

namespace Tamarind::Helper {

// The story's chapters and how many are achieved; nothing to do but look.
class PopupChapterHelper : public DayPopup {
public:
    using DayPopup::DayPopup;
    void Init(std::function<void()> callback);
    void Refresh();
    virtual void RefreshMeta();
    void OnTableEntryInit(Data::Model& record, const Labels& labels, const Buttons& buttons,
                          const Objects& objects, engine::ui::Node& entry);

    int total = 0;
    int completed = 0;

protected:
    // Fills an entry of a chapter or an episode; answers whether it is achieved.
    bool FillMilestone(const Data::Milestone& milestone, const Labels& labels, const Objects& objects,
                       bool districtSprite);
};

}  // namespace Tamarind::Helper
