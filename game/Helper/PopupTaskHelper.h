#pragma once

#include "game/Data/Model.h"
#include "game/Data/Task.h"
#include "game/Helper/DayPopup.h"

namespace Tamarind::Helper {

// Today's office tasks: working on one is the day's office action; a task
// completed after its steps pays work experience and its combat gains.
class PopupTaskHelper : public DayPopup {
public:
    using DayPopup::DayPopup;
    void Init(std::function<void()> callback);
    void Refresh();
    void OnTableEntryInit(Data::Model& record, const Labels& labels, const Buttons& buttons,
                          const Objects& objects, engine::ui::Node& entry);
    void OnSelect(const Data::Task& task, int level);

    // min(mood / 20, 4) × 15 − 30.
    static int MoodTerm(int mood);
    // workExperience × (type extra + mood term + mind + 100) / 100, truncated.
    static int WorkExperienceGain(const Data::Task& task, const Data::Player& player);

private:
    bool selected_ = false;
};

}  // namespace Tamarind::Helper
