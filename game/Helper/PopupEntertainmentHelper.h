#pragma once

#include <memory>
#include <string>

#include "game/Data/Entertainment.h"
#include "game/Data/Model.h"
#include "game/Helper/DayPopup.h"
#include "game/Helper/RewardedAd.h"

namespace Tamarind::Helper {

class ADManager;

// Home entertainment: once per game week, paid by watching a rewarded ad.
// Every fill prepares a fresh ad.
class PopupEntertainmentHelper : public DayPopup {
public:
    PopupEntertainmentHelper(Controller::GameController& controller, engine::ui::Node* view, ADManager& ads);
    ~PopupEntertainmentHelper() override;

    // The rewarded-ad unit (a deployment setting).
    std::string adUnitId = "rewarded-home-entertainment";

    // The completion callback is not used: the entertainment is not the day's action.
    void Init(std::function<void()> callback);
    void Refresh();
    void OnTableEntryInit(Data::Model& record, const Labels& labels, const Buttons& buttons,
                          const Objects& objects, engine::ui::Node& entry);
    void OnUse(const Data::Entertainment& entertainment);
    RewardedAd* rewardedAd() const { return rewardedAd_.get(); }

private:
    void Reward(const Data::Entertainment& entertainment);

    ADManager& ads_;
    std::unique_ptr<RewardedAd> rewardedAd_;
};

}  // namespace Tamarind::Helper
