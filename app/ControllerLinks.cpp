/*
 * Joins the battle, PvP and account parts to the day cycle and the menu by filling their callbacks
 * with lambdas that forward to the objects held here. The constructor links battle, PvP and
 * account in turn; after that control arrives only through those callbacks. A battle starts when
 * the day cycle calls startBattle, and PvP reaches the same battle controller and reads its state
 * to tell whether a match is still being fought. Because the lambdas capture this object, the
 * destructor takes the day cycle's battle and search callbacks back before the parts behind them
 * go.
 */
#include "app/ControllerLinks.h"

#include "engine/audio/Audio.h"
#include "engine/log/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/socketio/SocketIoClient.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutLibrary.h"
#include "engine/ui/Node.h"
#include "game/Battle/BattleScreen.h"
#include "game/Battle/PopupBattleStatusHelper.h"
#include "game/Controller/DevSocialLogin.h"
#include "game/Controller/GameController.h"
#include "game/Controller/MainController.h"
#include "game/Controller/OnlineMenuServer.h"
#include "game/Controller/PvpTrialController.h"
#include "game/Helper/PopupTriggerIncidentHelper.h"

namespace Tamarind::App {

using Controller::GameController;

// Members are built in declaration order, so host_ exists before battle_ receives its address.
// Either node may be null: the parts are still made, but not placed in a tree.
ControllerLinks::ControllerLinks(Controller::MainController& main, GameController& game,
                                 engine::ui::Node* gamePanel, engine::ui::Node* scene)
    : main_(main), game_(game), host_(game), battle_(&host_) {
    LinkBattle(gamePanel);
    LinkPvp(scene);
    LinkAccount();
}

// The game's callbacks are emptied first because they use battle_ and pvp_. pvp_ goes next, as it
// was built on battle_. The view pointer is cleared because battleScreen_ is declared after
// battle_ and so is destroyed before it.
ControllerLinks::~ControllerLinks() {
    game_.startBattle = nullptr;
    game_.startPvpSearch = nullptr;
    game_.stopPvpSearch = nullptr;
    pvp_.reset();
    battle_.view = nullptr;
}

void ControllerLinks::LinkBattle(engine::ui::Node* gamePanel) {
    battleScreen_ = BattleScreen::Create(battle_);
    if (battleScreen_) {
        // battle_ only borrows the view; battleScreen_ keeps ownership.
        battle_.view = battleScreen_.get();
        if (auto* place = gamePanel ? gamePanel->Find("Locations/Battle") : nullptr) {
            if (auto* placeholder = place->Find("Placeholder")) placeholder->Hide();
            // shared_from_this lets the panel share ownership of the root node, so the node stays
            // alive as long as either side holds it.
            place->AddChild(std::shared_ptr<engine::ui::Node>(battleScreen_->root().shared_from_this()));
        }
    }
    if (auto status = engine::ui::LayoutLibrary::Current().Instantiate("battle_status")) {
        auto* window = gamePanel ? gamePanel->Find("Popup/Window") : nullptr;
        if (window) window->AddChild(status);
        battleStatus_ = std::make_unique<PopupBattleStatusHelper>(status);
        // The helper is filled each time the popup is opened with a player; without one, Init is
        // skipped.
        game_.RegisterPopup("battleStatus", status.get(), [this](const GameController::PopupArgs& args) {
            if (args.player) battleStatus_->Init(*args.player, [this] { game_.ClosePopup(); });
        });
    }
    game_.startBattle = [this](const Data::Player& opponent, bool isPVP, bool isGuest,
                               std::shared_ptr<Data::Player> self) {
        // The starter's actions go with this battle; a content opponent is fought as a copy,
        // so the battle never writes into the npcs dataset.
        battle_.victoryCallback = std::exchange(game_.victoryCallback, nullptr);
        // std::exchange leaves the game's callbacks null, so the next battle cannot run this one's
        // actions. If the starter set none, the null also replaces what battle_ kept from an
        // earlier battle.
        battle_.defeatCallback = std::exchange(game_.defeatCallback, nullptr);
        auto against = std::make_shared<Data::Player>(
            opponent.HasNode() ? opponent.jsonNode->Clone() : engine::json::JsonNode::MakeObject());
        // Unlike the opponent, self is handed on as the same shared object, not as a clone.
        battle_.Init(std::move(against), isPVP, isGuest, std::move(self));
    };
}

void ControllerLinks::LinkPvp(engine::ui::Node* scene) {
    socket_ = std::make_shared<engine::SocketIoClient>(engine::Runtime::CurrentShared());
    // The PvP controller gets its access to the day screen as this set of functions, so it needs
    // no reference to the game or the menu.
    Controller::PvpTrialController::DayScreen screen;
    screen.pvpButton = [this](const std::string& image, bool enabled) { game_.SetPvpButton(image, enabled); };
    screen.loadingCover = [this](bool shown) { game_.SetLoadingCover(shown); };
    screen.offerMatch = [this](const std::string& name, int seconds, std::function<void()> accept,
                               std::function<void()> timeUp) {
        auto& trigger = game_.trigger();
        trigger.Init(true, name);
        trigger.ShowTrigger(std::move(accept), engine::ui::Color{1, 0, 0, 1}, seconds, std::move(timeUp));
    };
    screen.withdrawOffer = [this] {
        auto& trigger = game_.trigger();
        if (trigger.pvpMarker) trigger.DisableFrameObject();
    };
    // The opponent is dereferenced here, so the caller must pass one that is not null.
    screen.goBattle = [this](std::shared_ptr<Data::Player> opponent, bool isGuest,
                             std::shared_ptr<Data::Player> self) {
        game_.GoBattle(*opponent, true, isGuest, std::move(self));
    };
    screen.notice = [this](const std::string& id, std::function<void()> finished) {
        game_.noticeHelper.enabled = true;
        game_.noticeHelper.StartNotice(id, std::move(finished));
    };
    // All three must hold: the PvP flag alone is not enough once the battle has closed down or the
    // game has left it.
    screen.inPvpBattle = [this] { return battle_.isPVP && !battle_.closedDown && game_.InBattle(); };
    // The health bar is refreshed even when no battle was open to return from.
    screen.returnFromBattle = [this] {
        if (game_.InBattle()) game_.ReturnFromBattle();
        game_.RefreshHealthBar();
    };
    screen.playSound = [](const std::string& clip) { engine::Audio::Current().PlaySound(clip); };
    // Profile and token are read at each call rather than captured, so a later change of either is
    // seen.
    screen.profileId = [this] { return main_.profile.id(); };
    screen.profileName = [this] { return main_.profile.name(); };
    screen.sessionToken = [] {
        return engine::PreferenceStore::Current().GetString(Controller::OnlineMenuServer::kSessionTokenKey);
    };
    pvp_ = std::make_unique<Controller::PvpTrialController>(battle_, socket_, std::move(screen));
    if (auto pvpPanel = engine::ui::LayoutLibrary::Current().Instantiate("pvp")) {
        if (scene) scene->AddChild(pvpPanel);
        pvp_->Attach(pvpPanel.get());
    }
    // Set once pvp_ exists, since both callbacks dereference it. Start and stop make the same
    // call, so the controller must tell them apart by its own state.
    game_.startPvpSearch = [this] { pvp_->RequestPvpBattle(); };
    game_.stopPvpSearch = [this] { pvp_->RequestPvpBattle(); };
}

void ControllerLinks::LinkAccount() {
    auto login = std::make_unique<Controller::DevSocialLogin>();
    // The raw pointer is taken before ownership moves to the menu. It stays valid only while the
    // menu keeps this provider.
    login_ = login.get();
    main_.socialLogin = std::move(login);
    Controller::OnlineMenuServer::Screen screen;
    // The label is looked up at each call, so it may be set later or be absent.
    screen.uploadCount = [this](const std::string& text) {
        if (main_.uploadCount) main_.uploadCount->SetText(text);
    };
    screen.downloadCount = [this](const std::string& text) {
        if (main_.downloadCount) main_.downloadCount->SetText(text);
    };
    screen.notice = [this](const std::string& id, const std::string&) { main_.ShowNotice(id); };
    // The identity token is fetched through a function when the server client asks for it, with an
    // empty string if there is no provider.
    main_.server = std::make_unique<Controller::OnlineMenuServer>(
        main_.profile, [this] { return login_ ? login_->identityToken() : std::string(); },
        std::move(screen));
}

}  // namespace Tamarind::App
