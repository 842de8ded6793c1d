#pragma once

#include <string>

#include "engine/runtime/Task.h"
#include "game/Data/Profile.h"

namespace Tamarind::Controller {

// The game-server steps of the menu: profile registration and naming, cloud
// uploads and the pushed-save download. OfflineMenuServer answers them
// without a server; the online client implements the same operations.
class MenuServer {
public:
    virtual ~MenuServer() = default;

    // How SetProfile ended, which decides the menu's next state.
    enum class ProfileOutcome { Named, NewProfile, NoProfile, NetworkError };
    // How SetProfileName ended.
    enum class NameOutcome { Accepted, Exists, Invalid, Other, NetworkError };

    // Registers the profile's social account and synchronises the saves.
    virtual engine::Task<ProfileOutcome> SetProfile(Data::Profile& profile) = 0;
    virtual engine::Task<NameOutcome> SetProfileName(Data::Profile& profile, std::string name) = 0;
    // Stores a save the server holds for this device, if any; always completes.
    virtual engine::Task<> DownloadPush() = 0;
    // Sends a save's text; not waited for.
    virtual void Upload(const std::string& playerpref) = 0;
};

}  // namespace Tamarind::Controller
