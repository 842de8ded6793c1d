#include <gtest/gtest.h>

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
    GameController::config = std::make_shared<Config>(engine::json::Parse(R"({"host":"https://h.example/g/"})"));
    MainController::connectionTimeout = 9;

    const auto list = ServerRequests::DatasetList(20);
    EXPECT_EQ(list.url, "https://h.example/g/datasets?d=20");
    EXPECT_EQ(list.method, HttpRequest::Method::Get);
    EXPECT_EQ(list.timeoutSeconds, 9);
    EXPECT_EQ(ServerRequests::Dataset("books").url, "https://h.example/g/data/books");
    EXPECT_EQ(ServerRequests::Timestamp().url, "https://h.example/g/timestamp");

    const auto upload = ServerRequests::Post(ServerRequests::players, {"dev", "p1", R"({"a":"1"})", "tok"});
    EXPECT_EQ(upload.url, "https://h.example/g/players");
    EXPECT_EQ(upload.method, HttpRequest::Method::Post);
    EXPECT_EQ(HttpRequest::EncodeForm(upload.form),
              "device_id=dev&profile_id=p1&json=%7B%22a%22%3A%221%22%7D&sessionToken=tok");

    // Every request after "profiles" about a profile or device carries the session token.
    EXPECT_EQ(ServerRequests::setProfileName.fields.back(), "sessionToken");
    EXPECT_EQ(ServerRequests::playerList.fields.back(), "sessionToken");
    EXPECT_EQ(ServerRequests::player.fields.back(), "sessionToken");
    EXPECT_EQ(ServerRequests::pushes.fields.back(), "sessionToken");
    GameController::config.reset();
    EXPECT_EQ(ServerRequests::Timestamp().url, "timestamp");  // no host yet: fails as a bad address
    MainController::connectionTimeout = 5;
}
