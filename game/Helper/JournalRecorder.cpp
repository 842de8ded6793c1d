/*
 * Turns shown notices into journal entries. The constructor hooks into the notice helper's
 * onShown, Records picks the notices by id, and Record writes the text under the player's day
 * label; it can also be called directly.
 */
#include "game/Helper/JournalRecorder.h"

#include "game/Controller/GameController.h"
#include "game/Data/CareerJournal.h"

namespace Tamarind::Helper {

JournalRecorder::JournalRecorder(Controller::GameController& controller) : controller_(controller) {
    auto& hook = controller_.noticeHelper.onShown;
    // The earlier listener is moved into the new one and runs first, even after this recorder is
    // gone.
    hook = [this, alive = std::weak_ptr<bool>(alive_), before = std::move(hook)](const Data::Notice& shown,
                                                                                 int type) {
        if (before) before(shown, type);
        if (alive.lock()) OnNotice(shown);
    };
}

bool JournalRecorder::Records(const std::string& id) {
    if (id == "workPositionUp" || id == "monthlySalary" || id == "levelUp" || id == "obtainStyle" ||
        id == "obtainSpell" || id == "expenseTransportation" || id == "expenseRent" || id == "expenseHousehold" ||
        id == "expenseUtilities")
        return true;
    // Beyond the fixed ids, a notice counts when its id is also that of an entertainment.
    const auto& entertainments = Controller::GameController::entertainments;
    return entertainments && entertainments->GetById(id) != nullptr;
}

void JournalRecorder::OnNotice(const Data::Notice& notice) {
    if (Records(notice.id())) Record(notice.displayText());
}

void JournalRecorder::Record(const std::string& text) {
    if (!controller_.player || text.empty()) return;
    Data::CareerJournal(*controller_.player)
        .Add(Controller::GameController::GetDayLabel(*controller_.player), text);
}

}  // namespace Tamarind::Helper
