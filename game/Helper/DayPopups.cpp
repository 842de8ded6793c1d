/*
 * Builds the day screen's popups and connects them to the controller. The ad panel, ad manager and
 * journal come first, then each popup with its own hidden view, then the close buttons, the named
 * registrations and the ad hooks. After that control comes in from the controller: a registered
 * opener runs its popup's Init, and ad requests go through the ad manager. The lambdas hold this
 * object's address, so it must stay alive for as long as the controller can call them.
 */
#include "game/Helper/DayPopups.h"

#include "engine/log/Log.h"
#include "engine/ui/LayoutLibrary.h"
#include "game/Controller/GameController.h"
#include "game/Helper/ADManager.h"
#include "game/Helper/DayScreen.h"
#include "game/Helper/DesktopAdProvider.h"
#include "game/Helper/JournalRecorder.h"
#include "game/Helper/PopupBookHelper.h"
#include "game/Helper/PopupChallengeHelper.h"
#include "game/Helper/PopupChapterHelper.h"
#include "game/Helper/PopupContestHelper.h"
#include "game/Helper/PopupEntertainmentHelper.h"
#include "game/Helper/PopupEpisodeHelper.h"
#include "game/Helper/PopupEquipmentHelper.h"
#include "game/Helper/PopupLearningHelper.h"
#include "game/Helper/PopupStatusHelper.h"
#include "game/Helper/PopupTaskHelper.h"

namespace Tamarind::Helper {

using Controller::GameController;

// Adds the view hidden and returns a plain pointer to it, while the parent node takes ownership.
// Null means the layout is not loaded or could not be instantiated; the popup is still constructed
// with it.
engine::ui::Node* DayPopups::Build(engine::ui::Node& into, const std::string& layout) {
    auto& layouts = engine::ui::LayoutLibrary::Current();
    if (!layouts.Has(layout)) {
        engine::Log::Error(
            "DayPopups: the layout \"{}\" is not loaded (assets/layouts/{}.json); the popup has no view",
            layout, layout);
        return nullptr;
    }
    auto view = layouts.Instantiate(layout);
    if (!view) return nullptr;
    view->Hide();
    return &into.AddChild(std::move(view));
}

DayPopups::DayPopups(GameController& controller, engine::ui::Node& root) : controller_(controller) {
    engine::ui::Node* window = root.Find("Popup/Window");
    engine::ui::Node& into = window ? *window : root;
    // The ad panel hangs from the root, not from the popup window, so it does not depend on that
    // window being shown.
    desktopAds_ = std::make_shared<DesktopAdProvider>(Build(root, "popup_ad"));
    ads_ = std::make_unique<ADManager>(controller, desktopAds_);
    journal_ = std::make_unique<JournalRecorder>(controller);

    task_ = std::make_unique<PopupTaskHelper>(controller, Build(into, "popup_task"));
    challenge_ = std::make_unique<PopupChallengeHelper>(controller, Build(into, "popup_challenge"));
    chapter_ = std::make_unique<PopupChapterHelper>(controller, Build(into, "popup_chapter"));
    episode_ = std::make_unique<PopupEpisodeHelper>(controller, Build(into, "popup_episode"));
    contest_ = std::make_unique<PopupContestHelper>(controller, Build(into, "popup_contest"));
    book_ = std::make_unique<PopupBookHelper>(controller, Build(into, "popup_book"));
    equipment_ = std::make_unique<PopupEquipmentHelper>(controller, Build(into, "popup_equipment"));
    learning_ = std::make_unique<PopupLearningHelper>(controller, Build(into, "popup_learning"));
    // Takes a reference to the ad manager, so ads_ must be set before this line.
    entertainment_ =
        std::make_unique<PopupEntertainmentHelper>(controller, Build(into, "popup_entertainment"), *ads_);
    status_ = std::make_unique<PopupStatusHelper>(controller, Build(into, "popup_status"));

    // Every popup closes through the slot, its own close button included.
    for (DayPopup* popup : std::initializer_list<DayPopup*>{
             task_.get(), challenge_.get(), chapter_.get(), episode_.get(), contest_.get(), book_.get(),
             equipment_.get(), learning_.get(), entertainment_.get(), status_.get()})
        if (popup->view())
            DayPopup::OnClick(popup->view()->FindAs<engine::ui::Button>("Close"),
                              [&controller] { controller.ClosePopup(); });

    using Args = GameController::PopupArgs;
    // Registered even when the view is null. Only two openers pass their arguments on: episode the
    // text, status the player.
    controller.RegisterPopup("task", task_->view(), [this](const Args&) { task_->Init(nullptr); });
    controller.RegisterPopup("challenge", challenge_->view(),
                             [this](const Args&) { challenge_->Init(nullptr); });
    controller.RegisterPopup("chapter", chapter_->view(), [this](const Args&) { chapter_->Init(nullptr); });
    controller.RegisterPopup("episode", episode_->view(),
                             [this](const Args& args) { episode_->Init(args.text, nullptr); });
    controller.RegisterPopup("contest", contest_->view(), [this](const Args&) { contest_->Init(nullptr); });
    controller.RegisterPopup("book", book_->view(), [this](const Args&) { book_->Init(nullptr); });
    controller.RegisterPopup("equipment", equipment_->view(),
                             [this](const Args&) { equipment_->Init(nullptr); });
    controller.RegisterPopup("learning", learning_->view(),
                             [this](const Args&) { learning_->Init(nullptr); });
    controller.RegisterPopup("homeEntertainment", entertainment_->view(),
                             [this](const Args&) { entertainment_->Init(nullptr); });
    controller.RegisterPopup("status", status_->view(),
                             [this](const Args& args) { status_->Init(args.player, nullptr); });

    // Refreshes only a popup that is showing; a hidden one goes through Init when it is next
    // opened.
    ads_->refreshEntertainment = [this] {
        if (entertainment_->view() && entertainment_->view()->shown()) entertainment_->Refresh();
    };
    controller.offerVideoAd = [this] { ads_->CheckShowAd(); };
    // When no ad can be started, because the manager is busy or no ad object was created, done
    // runs at once. Otherwise it is moved into the manager as its default callback, which is why
    // the move comes after both early exits.
    controller.requestRewardedAd = [this, &controller](std::function<void()> done) {
        if (ads_->busy()) {
            if (done) done();
            return;
        }
        ads_->mask = controller.screen().loadingMask;
        // Replaces and destroys the ad of the previous request. The member keeps the new one alive
        // after this lambda returns, while it loads and plays.
        incidentAd_ = ads_->CreateRewardedAd("rewarded-incident");
        if (!incidentAd_) {
            if (done) done();
            return;
        }
        incidentAd_->LoadAd();
        ads_->defaultCallback = std::move(done);
        ads_->CheckShowRewardedAd(*incidentAd_, false);
    };
}

// Defined here, where the popup types are complete, as unique_ptr needs in order to delete them.
// Members are destroyed in reverse order of declaration: the incident ad goes first, and the ad
// manager outlasts the popups.
DayPopups::~DayPopups() = default;

}  // namespace Tamarind::Helper
