/*
 * Holds the client's request table against the game server's own source text. The first test
 * builds requests from a known host and compares URLs, methods, timeouts and the encoded form. The
 * others load the server's JavaScript as plain text and search it for routes, form fields and
 * socket events. Because the matching is textual, quotes, spacing and indentation in the server
 * source matter as much as the names do.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "engine/json/JsonParser.h"
#include "game/Controller/GameController.h"
#include "game/Controller/MainController.h"
#include "game/Data/ServerRequests.h"

using engine::HttpRequest;
using Tamarind::Controller::GameController;
using Tamarind::Controller::MainController;
using Tamarind::Data::Config;
using Tamarind::Data::ServerRequests;

TEST(ServerRequests, PathsGoRightAfterTheHostAndFormsKeepTheTableOrder) {
    GameController::config =
        std::make_shared<Config>(engine::json::Parse(R"({"host":"https://h.example/g/"})"));
    // Differs from the 5 put back at the end, so the check on timeoutSeconds shows that the
    // current value is used.
    MainController::connectionTimeout = 9;

    const auto list = ServerRequests::DatasetList(20);
    EXPECT_EQ(list.url, "https://h.example/g/datasets?d=20");
    EXPECT_EQ(list.method, HttpRequest::Method::Get);
    EXPECT_EQ(list.timeoutSeconds, 9);
    EXPECT_EQ(ServerRequests::Dataset("books").url, "https://h.example/g/data/books");
    EXPECT_EQ(ServerRequests::Timestamp().url, "https://h.example/g/timestamp");

    // Values are matched to field names by position: "dev" goes to device_id, "p1" to profile_id,
    // the JSON to json and "tok" to sessionToken. A changed table order would pair them wrongly.
    const auto upload = ServerRequests::Post(ServerRequests::players, {"dev", "p1", R"({"a":"1"})", "tok"});
    EXPECT_EQ(upload.url, "https://h.example/g/players");
    EXPECT_EQ(upload.method, HttpRequest::Method::Post);
    EXPECT_EQ(HttpRequest::EncodeForm(upload.form),
              "device_id=dev&profile_id=p1&json=%7B%22a%22%3A%221%22%7D&sessionToken=tok");

    // The config and the timeout are static and shared with other tests in the process, so both
    // are reset here.
    GameController::config.reset();
    EXPECT_EQ(ServerRequests::Timestamp().url, "timestamp");  // no host yet: fails as a bad address
    MainController::connectionTimeout = 5;
}

namespace {

// The game server in server/ is the reference for the wire format.
std::string ServerSource(const char* file) {
    // A file that cannot be opened gives an empty string, which the callers assert against before
    // searching.
    std::ifstream in(std::string(TAMARIND_TEST_DATA "/../../server/src/") + file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// The form fields one POST handler of the server reads: its own field() calls and the shared
// readers of the device, the profile and the session.
// A handler is written inline (`post('/path', async ...`) or named and mounted through the router
// (`app.post('/path', route(name))` over `const name = async ...`); either ends where the next
// statement of the route table starts.
std::string HandlerOf(const std::string& routes, std::string_view path) {
    // Example for the path "players": if the routes hold "app.post('/players', route(upload))",
    // the name is cut out up to the next ")" and the search moves to "  const upload = async".
    // Without such a mount, the inline form "  post('/players'," is searched for.
    const std::string mounted = "app.post('/" + std::string(path) + "', route(";
    std::string start = "  post('/" + std::string(path) + "',";
    if (const size_t at = routes.find(mounted); at != std::string::npos) {
        const size_t name = at + mounted.size();
        start = "  const " + routes.substr(name, routes.find(')', name) - name) + " = async";
    }
    const size_t at = routes.find(start);
    if (at == std::string::npos) return {};
    // npos is the largest size_t, so std::min ignores a marker that is not found. The search
    // begins past the start text, so the handler's own opening cannot count as its end. If no
    // marker follows, the handler runs to the end of the text.
    size_t end = std::string::npos;
    for (const char* next : {"\n  post(", "\n  const ", "\n  app."})
        end = std::min(end, routes.find(next, at + start.size()));
    return routes.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

// An unknown path gives an empty set, so comparing it with a request that sends fields fails.
std::set<std::string> FieldsReadBy(const std::string& routes, std::string_view path) {
    const std::string handler = HandlerOf(routes, path);
    if (handler.empty()) return {};
    std::set<std::string> fields;
    constexpr std::string_view kField = "field(body, '";
    for (size_t p = handler.find(kField); p != std::string::npos; p = handler.find(kField, p + 1)) {
        const size_t name = p + kField.size();
        fields.insert(handler.substr(name, handler.find('\'', name) - name));
    }
    if (handler.find("deviceIdField(body)") != std::string::npos) fields.insert("device_id");
    if (handler.find("profileIdField(body)") != std::string::npos) fields.insert("profile_id");
    // Left without a closing bracket, so a call that passes further arguments after body matches
    // too.
    if (handler.find("requireSession(body") != std::string::npos) fields.insert("sessionToken");
    return fields;
}

// N is deduced from the request, so tables of different lengths share this check. Both sides are
// sets: order and repeats do not count here, while a field on one side alone fails.
template <size_t N>
void ExpectServerReadsExactly(const std::string& routes, const Tamarind::Data::FormRequest<N>& request) {
    const std::set<std::string> sent(request.fields.begin(), request.fields.end());
    EXPECT_EQ(FieldsReadBy(routes, request.path), sent) << request.path;
}

}  // namespace

TEST(ServerRequests, TheGameServerServesEveryPathAndReadsExactlyTheFormFieldsSent) {
    const std::string routes = ServerSource("http/app.js");
    ASSERT_FALSE(routes.empty()) << "server/src/http/app.js not found";

    EXPECT_NE(routes.find("app.get('/datasets'"), std::string::npos);
    EXPECT_EQ(ServerRequests::datasetList.substr(ServerRequests::datasetList.find('?')), "?d=");
    EXPECT_NE(routes.find("req.query.d"), std::string::npos);
    // The dataset path ends in a slash, as "data/books" above shows, so this looks for
    // "app.get('/data/:name'".
    EXPECT_NE(routes.find("app.get('/" + std::string(ServerRequests::dataset) + ":name'"), std::string::npos);
    EXPECT_NE(routes.find("app.get('/" + std::string(ServerRequests::timestamp) + "'"), std::string::npos);

    ExpectServerReadsExactly(routes, ServerRequests::profiles);
    ExpectServerReadsExactly(routes, ServerRequests::setProfileName);
    ExpectServerReadsExactly(routes, ServerRequests::players);
    ExpectServerReadsExactly(routes, ServerRequests::playerList);
    ExpectServerReadsExactly(routes, ServerRequests::player);
    ExpectServerReadsExactly(routes, ServerRequests::pushes);
    // "profiles" answers the token that the later requests carry back.
    const size_t profiles = routes.find("post('/profiles',");
    const std::string answer = std::string(ServerRequests::sessionTokenKey) + " });";
    EXPECT_NE(routes.find(answer, profiles), std::string::npos);
}

TEST(ServerRequests, TheGameServerHandlesThePvpEventsSentAndEmitsThoseListenedTo) {
    const std::string pvp = ServerSource("pvp/index.js");
    ASSERT_FALSE(pvp.empty()) << "server/src/pvp/index.js not found";
    // Events the client sends are looked up as entries of the server's handler table, those it
    // receives as emit calls, so swapping the two directions would fail.
    for (std::string_view sent : {ServerRequests::requestBattle, ServerRequests::sendBattleTurn})
        EXPECT_NE(pvp.find("['" + std::string(sent) + "', { run: "), std::string::npos) << sent;
    for (std::string_view received : {ServerRequests::startBattle, ServerRequests::receiveBattleTurn})
        EXPECT_NE(pvp.find(".emit('" + std::string(received) + "'"), std::string::npos) << received;
    EXPECT_NE(pvp.find("socket.on('" + std::string(ServerRequests::disconnect) + "'"), std::string::npos);
}
