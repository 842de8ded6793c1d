/*
 * Offers home entertainments that are paid for by watching a rewarded ad, once per game week.
 * Refresh fills the list and prepares an ad; OnUse checks the week and shows that ad with Reward
 * as the manager's finished callback. Reward applies the operations, marks the week and saves the
 * player.
 */
#include "game/Helper/PopupEntertainmentHelper.h"

#include "game/Controller/GameController.h"
#include "game/Helper/ADManager.h"
#include "game/Helper/ButtonSoundController.h"
#include "game/Helper/TableHelper.h"

namespace Tamarind::Helper {

using Controller::GameController;

PopupEntertainmentHelper::PopupEntertainmentHelper(Controller::GameController& controller,
                                                   engine::ui::Node* view, ADManager& ads)
    : DayPopup(controller, view), ads_(ads) {}

PopupEntertainmentHelper::~PopupEntertainmentHelper() = default;

void PopupEntertainmentHelper::Init(std::function<void()>) {
    ShowView();
    Refresh();
}

void PopupEntertainmentHelper::Refresh() {
    ads_.mask = NodeAt("Mask");
    ads_.SetLoadingMask(true);
    if (TableHelper* table = TableAt("Scroll/List"); table && GameController::entertainments)
        table->Init(
            GameController::entertainments->collection,
            [this](Data::Model& record, const Labels& labels, const Buttons& buttons, const Objects& objects,
                   engine::ui::Node& entry) { OnTableEntryInit(record, labels, buttons, objects, entry); });
    // The old ad's events must not reach the manager once it is replaced.
    if (!ads_.busy()) {
        // The assignment destroys the previous ad, which is why it waits until the manager is not
        // busy; otherwise the current ad stays in place.
        rewardedAd_ = ads_.CreateRewardedAd(adUnitId);
        if (rewardedAd_) rewardedAd_->LoadAd();
    }
}

void PopupEntertainmentHelper::OnTableEntryInit(Data::Model& record, const Labels& labels,
                                                const Buttons& buttons, const Objects&, engine::ui::Node&) {
    const Data::Entertainment entertainment(record.jsonNode);
    SetText(At(labels, 0), entertainment.name());
    SetText(At(labels, 1), entertainment.description());
    OnClick(At(buttons, 0), [this, entertainment] { OnUse(entertainment); });
}

void PopupEntertainmentHelper::OnUse(const Data::Entertainment& entertainment) {
    ButtonSoundController::PlayBtnPurchase();
    // Compares week numbers for equality: after a use in week 12, week 12 is refused and week 13
    // is accepted.
    if (player().weekHomeEntertainment() == player().week()) {
        Notice("homeEntertainmentSameWeek");
        return;
    }
    if (!rewardedAd_ || ads_.busy()) return;
    // Set before the ad is shown so that it is there when the ad finishes. The entertainment is
    // copied because the callback runs later.
    ads_.finishedCallback = [this, entertainment] { Reward(entertainment); };
    ads_.CheckShowRewardedAd(*rewardedAd_, true);
}

void PopupEntertainmentHelper::Reward(const Data::Entertainment& entertainment) {
    // The game may have ended while the ad was running, and then there is no player to reward.
    if (!controller().player) return;
    Data::Player& p = player();
    auto& notices = controller().noticeHelper;
    // Notices are off only while the operations run, and must be on again before the
    // entertainment's own notice starts.
    notices.enabled = false;
    Data::Operation::ExecuteAll(entertainment.operations(), p, entertainment.variables(), &entertainment);
    notices.enabled = true;
    notices.StartNotice(entertainment.id());
    // The week is marked here and not at the click, so an ad that never reaches this callback does
    // not use it up. Saving follows so that the mark is stored too.
    p.SetWeekHomeEntertainment(p.week());
    controller().SavePlayerPref();
}

}  // namespace Tamarind::Helper
