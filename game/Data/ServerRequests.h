#pragma once

#include <array>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/http/HttpRequest.h"

namespace Tamarind::Data {

// One POST request of the game server: its path and its form fields in the
// order they are sent.
template <size_t N>
struct FormRequest {
    std::string_view path;
    std::array<std::string_view, N> fields;
};

// Every request the client makes of the content host and the game server, in
// one table: paths are appended to Config::host() as they are, and every
// request uses MainController::connectionTimeout.
//
// The game server answers "profiles" with a session token ("sessionToken")
// and only accepts later requests about that profile or device when they carry
// it back in the form field of the same name; "profiles" itself carries the
// login provider's identity token.
class ServerRequests {
public:
    // --- content host (GET) ---
    static constexpr std::string_view datasetList = "datasets?d=";  // + content version in decimal
    static constexpr std::string_view dataset = "data/";            // + dataset name
    // --- server time (GET) ---
    static constexpr std::string_view timestamp = "timestamp";

    // --- profiles and cloud saves (POST, URL-encoded form) ---
    static constexpr FormRequest<4> profiles{"profiles",
                                             {"device_id", "facebook_id", "email", "identityToken"}};
    static constexpr FormRequest<3> setProfileName{"setProfileName",
                                                   {"profile_id", "profile_name", "sessionToken"}};
    static constexpr FormRequest<4> players{"players", {"device_id", "profile_id", "json", "sessionToken"}};
    static constexpr FormRequest<2> playerList{"playerList", {"profile_id", "sessionToken"}};
    static constexpr FormRequest<3> player{"player", {"profile_id", "save_index", "sessionToken"}};
    static constexpr FormRequest<2> pushes{"pushes", {"device_id", "sessionToken"}};
    // The key of the "profiles" answer that holds the session token.
    static constexpr std::string_view sessionTokenKey = "sessionToken";

    // --- PvP events over Socket.IO at Config::wsUrl() ---
    static constexpr std::string_view requestBattle = "requestBattle";    // answered by startBattle
    static constexpr std::string_view startBattle = "startBattle";        // pairs two requesters
    static constexpr std::string_view sendBattleTurn = "sendBattleTurn";  // forwarded as receiveBattleTurn
    static constexpr std::string_view receiveBattleTurn = "receiveBattleTurn";
    static constexpr std::string_view disconnect = "disconnect";  // the connection is lost

    static engine::HttpRequest DatasetList(int contentVersion);
    static engine::HttpRequest Dataset(std::string_view name);
    static engine::HttpRequest Timestamp();
    // A POST of `request` with one value per field, in the table's order.
    template <size_t N>
    static engine::HttpRequest Post(const FormRequest<N>& request, const std::array<std::string, N>& values) {
        std::vector<std::pair<std::string, std::string>> form;
        form.reserve(N);
        for (size_t i = 0; i < N; ++i) form.emplace_back(std::string(request.fields[i]), values[i]);
        return engine::HttpRequest::Post(Url(request.path), std::move(form), Timeout());
    }

    // The configured host followed directly by `path` ("" host before the configuration is loaded).
    static std::string Url(std::string_view path);
    static double Timeout();
};

}  // namespace Tamarind::Data
