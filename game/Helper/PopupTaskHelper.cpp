/*
 * Lists today's tasks and turns one pick into the day's office action. Init shows the view and
 * Refresh has the table fill its rows through OnTableEntryInit, where each button keeps its task
 * and saved level for OnSelect. OnSelect advances that level in the save, pays out on the last
 * step, then closes the popup and starts the notice that leads on to the end of the day.
 */
#include "game/Helper/PopupTaskHelper.h"

#include <algorithm>

#include "game/Controller/GameController.h"
#include "game/Helper/ButtonSoundController.h"
#include "game/Helper/TableHelper.h"

namespace Tamarind::Helper {

using Controller::GameController;

// Integer division makes steps of 20: mood 19 gives -30, 45 gives 0, and 80 or more gives +30.
// Only the top is capped.
int PopupTaskHelper::MoodTerm(int mood) {
    return std::min(mood / 20, 4) * 15 - 30;
}

int PopupTaskHelper::WorkExperienceGain(const Data::Task& task, const Data::Player& p) {
    int extra = 0;
    switch (task.taskType()) {
        case 1:
            extra = p.workDealingExtra();
            break;
        case 2:
            extra = p.workPresentationExtra();
            break;
        case 3:
            extra = p.workMeetingExtra();
            break;
        default:
            break;
    }
    // With 50 experience, extra 10, mood 85 (+30) and mind 20, this is 50 × 160 / 100 = 80. The
    // 64-bit product is clamped before it is narrowed to int.
    const int64_t gain =
        int64_t{task.workExperience()} * (int64_t{extra} + MoodTerm(p.mood()) + p.mind() + 100) / 100;
    return static_cast<int>(std::clamp<int64_t>(gain, INT32_MIN, INT32_MAX));
}

void PopupTaskHelper::Init(std::function<void()> callback) {
    OnFinishPopup = std::move(callback);
    selected_ = false;
    ShowView();
    Refresh();
}

void PopupTaskHelper::Refresh() {
    TableHelper* table = TableAt("Scroll/List");
    if (!table || !GameController::tasksToday) return;
    table->Init(
        GameController::tasksToday->collection,
        [this](Data::Model& record, const Labels& labels, const Buttons& buttons, const Objects& objects,
               engine::ui::Node& entry) { OnTableEntryInit(record, labels, buttons, objects, entry); });
}

void PopupTaskHelper::OnTableEntryInit(Data::Model& record, const Labels& labels, const Buttons& buttons,
                                       const Objects& objects, engine::ui::Node&) {
    const Data::Task task(record.jsonNode);
    const int level = player().Get<int>("tasks." + task.id() + ".level");
    SetText(At(labels, 0), task.name());
    SetText(At(labels, 1), task.description());
    if (task.maxLevel() > 1) {
        SetText(At(labels, 2), std::to_string(level) + "/" + std::to_string(task.maxLevel()));
        SetBar(At(objects, 0), level, task.maxLevel());
        SetShown(At(objects, 1), true);
    } else {
        SetShown(At(objects, 1), false);
    }
    OnClick(At(buttons, 0), [this, task, level] { OnSelect(task, level); });
}

void PopupTaskHelper::OnSelect(const Data::Task& task, int level) {
    ButtonSoundController::PlayBtnOK2();
    // One pick per Init. The flag is set only after the energy check, so a refused pick leaves the
    // list usable.
    if (selected_) return;
    if (RefuseWithoutEnergy()) return;
    selected_ = true;
    Data::Player& p = player();
    level += 1;
    // With maxLevel 3, a saved level of 2 becomes 3, pays out and starts again at 0. A task with
    // maxLevel 1 pays on every pick.
    if (level >= task.maxLevel()) {
        p.SetWorkExperience(p.workExperience() + WorkExperienceGain(task, p));
        p.SetHealthBase(p.healthBase() + task.health());
        p.SetManaBase(p.manaBase() + task.mana());
        p.SetAttackBase(p.attackBase() + task.attack());
        p.SetTackleBase(p.tackleBase() + task.tackle());
        level = 0;
    }
    p.Set("tasks." + task.id() + ".level", level);
    // Changed after the payout, so the gain uses the mood from before this task.
    p.SetMood(p.mood() + p.moodOfficeTask());
    p.SetLastAction(16);
    RunFinish();
    controller().ClosePopup();
    controller().noticeHelper.StartNotice(
        "officeTask", [this] { controller().OfficeAction([this] { controller().EndDay(); }); });
}

}  // namespace Tamarind::Helper
