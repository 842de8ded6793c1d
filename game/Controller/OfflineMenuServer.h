#pragma once

#include "game/Controller/MainController.h"
#include "game/Controller/MenuServer.h"

namespace Tamarind::Controller {

// No game server: every request fails as a transport error would, at once,
// and uploads are dropped. A local login never needs more.
class OfflineMenuServer : public MenuServer {
public:
    engine::Task<ProfileOutcome> SetProfile(Data::Profile&) override {
        co_return ProfileOutcome::NetworkError;
    }
    engine::Task<NameOutcome> SetProfileName(Data::Profile&, std::string) override {
        co_return NameOutcome::NetworkError;
    }
    engine::Task<> DownloadPush() override {
        MainController::isConnected = false;
        co_return;
    }
    void Upload(const std::string&) override {}
};

}  // namespace Tamarind::Controller
