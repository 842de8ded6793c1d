#pragma once

#include <memory>
#include <string>

#include "engine/runtime/Runtime.h"
#include "game/Controller/SocialLogin.h"

namespace Tamarind::Controller {

// The development login provider: the game server's own identity endpoint
// ("dev/login") stands in for a social network. It signs an identity token for
// a user name; the server verifies that token when the profile is registered.
// The user is a deployment setting (TAMARIND_DEV_USER), else derived from the
// device id, so each device is its own account unless told otherwise.
class DevSocialLogin : public SocialLogin {
public:
    explicit DevSocialLogin(std::string user = {});
    ~DevSocialLogin() override;

    bool IsInitialized() const override { return initialized_; }
    void Init(std::function<void()> initCallback, std::function<void(bool isGameShown)> onHideGame) override;
    void ActivateApp() override {}
    void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                  std::function<void()> authCallback) override;
    bool IsLoggedIn() const override { return !identityToken_.empty(); }
    std::string AccessTokenUserId() const override { return userId_; }
    void GraphGet(
        const std::string& query,
        std::function<void(const std::string& error, engine::json::NodePtr result)> callback) override;

    // The signed identity the game server's "profiles" takes; "" when logged out.
    const std::string& identityToken() const { return identityToken_; }
    const std::string& user() const { return user_; }
    void LogOut();

    // The user name for a device: letters, digits, "_", "." and "-" only, at most 64.
    static std::string UserForDevice(const std::string& deviceId);

private:
    std::string user_;
    bool initialized_ = false;
    std::string identityToken_;
    std::string userId_;
    std::string email_;
};

}  // namespace Tamarind::Controller
