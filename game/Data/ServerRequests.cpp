/*
 * Builds the GET requests for content and server time, with the host and timeout read at each
 * call, so a later configuration change applies to the next request.
 */
#include "game/Data/ServerRequests.h"

#include "game/Controller/GameController.h"
#include "game/Controller/MainController.h"

namespace Tamarind::Data {

using Controller::GameController;
using Controller::MainController;

std::string ServerRequests::Url(std::string_view path) {
    std::string url = GameController::config ? GameController::config->host() : std::string();
    url += path;
    return url;
}

double ServerRequests::Timeout() {
    return MainController::connectionTimeout;
}

engine::HttpRequest ServerRequests::DatasetList(int contentVersion) {
    // The version completes the query, so 12 gives a URL ending in "datasets?d=12".
    return engine::HttpRequest::Get(Url(datasetList) + std::to_string(contentVersion), Timeout());
}

engine::HttpRequest ServerRequests::Dataset(std::string_view name) {
    return engine::HttpRequest::Get(Url(std::string(dataset) + std::string(name)), Timeout());
}

engine::HttpRequest ServerRequests::Timestamp() {
    return engine::HttpRequest::Get(Url(timestamp), Timeout());
}

}  // namespace Tamarind::Data
