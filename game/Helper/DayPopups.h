#pragma once

#include <memory>
#include <string>

namespace engine::ui {
class Node;
}
namespace Tamarind::Controller {
class GameController;
}

namespace Tamarind::Helper {

class ADManager;
class DesktopAdProvider;
class JournalRecorder;
class PopupBookHelper;
class PopupChallengeHelper;
class PopupChapterHelper;
class PopupContestHelper;
class PopupEntertainmentHelper;
class PopupEpisodeHelper;
class PopupEquipmentHelper;
class PopupLearningHelper;
class PopupStatusHelper;
class PopupTaskHelper;

// The content popups of the day screen: each one's layout (popup_*.json) is
// built into the popup slot's window and registered with the controller by
// name, so the controller's openers reach it. Also the ad manager (with the
// desktop ad panel) behind the controller's ad hooks, and the journal.
class DayPopups {
public:
    // `root` is the day screen (the "game" layout); the popups go into its
    // "Popup/Window" (or the root when there is none).
    DayPopups(Controller::GameController& controller, engine::ui::Node& root);
    ~DayPopups();
    DayPopups(const DayPopups&) = delete;
    DayPopups& operator=(const DayPopups&) = delete;

    PopupBookHelper& book() { return *book_; }
    PopupChallengeHelper& challenge() { return *challenge_; }
    PopupChapterHelper& chapter() { return *chapter_; }
    PopupContestHelper& contest() { return *contest_; }
    PopupEntertainmentHelper& entertainment() { return *entertainment_; }
    PopupEpisodeHelper& episode() { return *episode_; }
    PopupEquipmentHelper& equipment() { return *equipment_; }
    PopupLearningHelper& learning() { return *learning_; }
    PopupStatusHelper& status() { return *status_; }
    PopupTaskHelper& task() { return *task_; }
    ADManager& ads() { return *ads_; }
    JournalRecorder& journal() { return *journal_; }

private:
    engine::ui::Node* Build(engine::ui::Node& into, const std::string& layout);

    Controller::GameController& controller_;
    std::shared_ptr<DesktopAdProvider> desktopAds_;
    std::unique_ptr<ADManager> ads_;
    std::unique_ptr<PopupBookHelper> book_;
    std::unique_ptr<PopupChallengeHelper> challenge_;
    std::unique_ptr<PopupChapterHelper> chapter_;
    std::unique_ptr<PopupContestHelper> contest_;
    std::unique_ptr<PopupEntertainmentHelper> entertainment_;
    std::unique_ptr<PopupEpisodeHelper> episode_;
    std::unique_ptr<PopupEquipmentHelper> equipment_;
    std::unique_ptr<PopupLearningHelper> learning_;
    std::unique_ptr<PopupStatusHelper> status_;
    std::unique_ptr<PopupTaskHelper> task_;
    std::unique_ptr<JournalRecorder> journal_;
    // The rewarded ad of the incident popup in progress.
    std::unique_ptr<class RewardedAd> incidentAd_;
};

}  // namespace Tamarind::Helper
