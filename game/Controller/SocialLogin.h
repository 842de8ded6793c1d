#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/json/JsonNode.h"

namespace Tamarind::Controller {

// The social-login provider the menu logs in with. The game runs without
// one (the menu then offers local login only); a provider plugs in here.
class SocialLogin {
public:
    virtual ~SocialLogin() = default;

    virtual bool IsInitialized() const = 0;
    // `initCallback` runs when initialisation ends (whether or not it worked);
    // `onHideGame` when the provider's own screens cover (false) or uncover (true) the game.
    virtual void Init(std::function<void()> initCallback,
                      std::function<void(bool isGameShown)> onHideGame) = 0;
    virtual void ActivateApp() = 0;
    // `authCallback` runs when login ends; IsLoggedIn tells how.
    virtual void LogInWithReadPermissions(const std::vector<std::string>& permissions,
                                          std::function<void()> authCallback) = 0;
    virtual bool IsLoggedIn() const = 0;
    // The user id of the current access token.
    virtual std::string AccessTokenUserId() const = 0;
    // GET `query`; the callback gets an error text (empty when none) and the
    // result's dictionary (null when there is none).
    virtual void GraphGet(
        const std::string& query,
        std::function<void(const std::string& error, engine::json::NodePtr result)> callback) = 0;
};

}  // namespace Tamarind::Controller
