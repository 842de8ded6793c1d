/*
 * Logs a user in through the game server's "dev/login" endpoint and keeps the answered token, user
 * id and e-mail. `Init` has to run before `IsInitialized` is true; after that a login fills the
 * three identity fields, which `GraphGet` then answers from without asking the server. A non-empty
 * token is what counts as being logged in.
 */
#include "game/Controller/DevSocialLogin.h"

#include <cstdlib>

#include "engine/http/HttpClient.h"
#include "engine/http/HttpRequest.h"
#include "engine/json/JsonParser.h"
#include "engine/log/Log.h"
#include "game/Controller/MainController.h"
#include "game/Data/ServerRequests.h"

namespace Tamarind::Controller {

using engine::Log;

// A name passed in is kept as given, while the one from the environment goes through
// `UserForDevice`. With neither, `user_` stays empty and each login derives the name from the
// device id.
DevSocialLogin::DevSocialLogin(std::string user) : user_(std::move(user)) {
    if (user_.empty())
        if (const char* configured = std::getenv("TAMARIND_DEV_USER")) user_ = UserForDevice(configured);
}

// Stops what was posted to the runtime with this object as owner, such as the answers of `Init`
// and `GraphGet`.
DevSocialLogin::~DevSocialLogin() {
    engine::Runtime::Current().StopAll(this);
}

// Other characters are dropped, not replaced: "My PC#1" becomes "MyPC1". If nothing is left the
// name is "player".
std::string DevSocialLogin::UserForDevice(const std::string& deviceId) {
    std::string user;
    for (char c : deviceId) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '_' || c == '.' || c == '-';
        if (plain) user += c;
        if (user.size() == 64) break;
    }
    return user.empty() ? "player" : user;
}

void DevSocialLogin::Init(std::function<void()> initCallback, std::function<void(bool)>) {
    initialized_ = true;
    // As a real provider would, it answers on a later frame.
    engine::Runtime::Current().Post(this, [initCallback = std::move(initCallback)] {
        if (initCallback) initCallback();
    });
}

void DevSocialLogin::LogInWithReadPermissions(const std::vector<std::string>&,
                                              std::function<void()> authCallback) {
    // The old identity goes first, so a failed login ends logged out and not as the previous user.
    LogOut();
    const std::string user = user_.empty() ? UserForDevice(MainController::deviceUniqueIdentifier) : user_;
    std::string url = Data::ServerRequests::Url("dev/login?user=");
    // Escaped because a name given to the constructor may hold characters that mean something in a
    // query.
    engine::HttpRequest::AppendFormEscaped(url, user);
    engine::HttpClient::Current().Send(
        engine::HttpRequest::Get(url, Data::ServerRequests::Timeout()),
        [this, authCallback = std::move(authCallback)](engine::HttpResponse response) {
            if (!response.Succeeded()) {
                Log::Error("[Login] the development login failed: {}", response.error);
            } else {
                engine::json::ParseError error;
                auto answer = engine::json::Parse(response.body, &error);
                // An empty token is refused like a missing one, since `IsLoggedIn` tests just for
                // a non-empty token.
                if (!answer || !answer->IsObject() || answer->Get("identityToken")->Value().empty()) {
                    Log::Error("[Login] the development login answered no identity ({})",
                               answer ? "no identityToken" : error.ToString());
                } else {
                    identityToken_ = answer->Get("identityToken")->Value();
                    userId_ = answer->Get("userId")->Value();
                    email_ = answer->Get("email")->Value();
                }
            }
            // Runs after a failure too; the caller learns the outcome from `IsLoggedIn`.
            if (authCallback) authCallback();
        });
}

// The callback gets either an error text and a null result, or an empty error and the object. The
// query is matched by prefix, so "/me?fields=id" passes and still gets both fields.
void DevSocialLogin::GraphGet(const std::string& query,
                              std::function<void(const std::string&, engine::json::NodePtr)> callback) {
    // The identity endpoint already answered what "/me" would.
    std::string error;
    engine::json::NodePtr result;
    if (!IsLoggedIn()) {
        error = "not logged in";
    } else if (!query.starts_with("/me")) {
        error = "unsupported query " + query;
    } else {
        result = engine::json::JsonNode::MakeObject();
        result->Set("id", engine::json::JsonNode::MakeLeaf(userId_));
        result->Set("email", engine::json::JsonNode::MakeLeaf(email_));
    }
    engine::Runtime::Current().Post(this, [callback = std::move(callback), error, result] {
        if (callback) callback(error, result);
    });
}

void DevSocialLogin::LogOut() {
    identityToken_.clear();
    userId_.clear();
    email_.clear();
}

}  // namespace Tamarind::Controller
