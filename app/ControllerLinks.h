#pragma once

#include <memory>

#include "game/Controller/BattleController.h"
#include "game/Controller/GameBattleHost.h"

class BattleScreen;
class PopupBattleStatusHelper;

namespace engine {
class SocketIoClient;
}
namespace engine::ui {
class Node;
}

namespace Tamarind::Controller {
class DevSocialLogin;
class GameController;
class MainController;
class PvpTrialController;
}  // namespace Tamarind::Controller

namespace Tamarind::App {

// The parts the app plugs into the day cycle and the menu: the battle with its
// screen and status popup, PvP over the game's socket, and the login provider
// and game-server client of the menu.
class ControllerLinks {
public:
    ControllerLinks(Controller::MainController& main, Controller::GameController& game,
                    engine::ui::Node* gamePanel, engine::ui::Node* scene);
    ~ControllerLinks();
    ControllerLinks(const ControllerLinks&) = delete;
    ControllerLinks& operator=(const ControllerLinks&) = delete;

    Controller::BattleController& battle() { return battle_; }
    Controller::PvpTrialController& pvp() { return *pvp_; }

private:
    void LinkBattle(engine::ui::Node* gamePanel);
    void LinkPvp(engine::ui::Node* scene);
    void LinkAccount();

    Controller::MainController& main_;
    Controller::GameController& game_;
    Controller::GameBattleHost host_;
    Controller::BattleController battle_;
    std::unique_ptr<BattleScreen> battleScreen_;
    std::unique_ptr<PopupBattleStatusHelper> battleStatus_;
    std::shared_ptr<engine::SocketIoClient> socket_;
    std::unique_ptr<Controller::PvpTrialController> pvp_;
    Controller::DevSocialLogin* login_ = nullptr;  // owned by the menu
};

}  // namespace Tamarind::App
