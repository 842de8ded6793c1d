// Shared set-up of the day-cycle tests: the small career content of
// tests/fixtures/day, a fresh in-memory preference store, a seeded random
// source, a runtime in fast-forward mode and silent audio, and a controller
// running a new career of the fixture's character.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/http/HttpClient.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/resources/Resources.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/Runtime.h"
#include "game/Controller/GameController.h"
#include "game/Data/Player.h"
#include "game/Helper/DayScreen.h"
#include "game/Helper/FieldHelper.h"
#include "game/Helper/PopupIncidentHelper.h"
#include "game/Helper/PopupTriggerIncidentHelper.h"

namespace daytest {

using Tamarind::Controller::GameController;
using Tamarind::Data::Player;
using Waiting = GameController::Waiting;
using Locations = GameController::Locations;

// One notice as it appeared.
struct Shown {
    std::string id;
    std::string text;
    int type = 0;
};

class DayTest : public ::testing::Test {
protected:
    void SetUp() override {
        shown.clear();
        runtime = std::make_shared<engine::Runtime>();
        runtime->fastForward = true;
        runtime->SetUnixTime(1'700'000'000);
        engine::Runtime::SetCurrent(runtime);
        http = std::make_shared<engine::HttpClient>(runtime);
        engine::HttpClient::SetCurrent(http);
        engine::PreferenceStore::SetCurrent(std::make_shared<engine::PreferenceStore>());
        engine::Resources::SetCurrent(std::make_shared<engine::Resources>(TAMARIND_TEST_DATA "/day"));
        engine::Random::SetCurrent(std::make_shared<engine::Random>(seed));
        audio = std::make_shared<engine::SilentAudio>();
        engine::Audio::SetCurrent(audio);
        GameController::BuildCollections();
        GameController::config = std::make_shared<Tamarind::Data::Config>("config");
        controller = std::make_unique<GameController>();
        // The opening's slides are art; the tests run without them.
        controller->screen().imageExists = [](const std::string&) { return false; };
        controller->noticeHelper.onShown = [this](const Tamarind::Data::Notice& n, int type) {
            shown.push_back({n.id(), n.displayText(), type});
        };
    }

    void TearDown() override {
        controller.reset();
        engine::Audio::SetCurrent(nullptr);
        engine::HttpClient::SetCurrent(nullptr);
        engine::Runtime::SetCurrent(nullptr);
        engine::Resources::SetCurrent(nullptr);
        engine::PreferenceStore::SetCurrent(nullptr);
    }

    // A new career of the fixture's character, `edit` applied before Init.
    // With `skipOpening` the game starts as a continued one (past the slides).
    template <typename Edit>
    void StartCareer(int day, Edit edit) {
        auto p =
            std::make_shared<Player>(Player::FromCharacter(*GameController::characters->GetById("c01"), 1));
        p->maxDay = 1800;
        p->SetDay(day);
        edit(*p);
        player = p;
        controller->Init(p, false);
    }
    void StartCareer(int day) {
        StartCareer(day, [](Player&) {});
    }

    // Plays until the controller waits for `state`; fails the test after a game hour.
    void WaitFor(Waiting state, double limit = 3600) {
        const bool reached = runtime->FastForwardUntil([&] { return controller->waiting() == state; }, limit);
        ASSERT_TRUE(reached) << "still waiting for " << static_cast<int>(controller->waiting()) << " not "
                             << static_cast<int>(state) << " on day " << player->day();
    }

    std::vector<std::string> ShownIds() const {
        std::vector<std::string> ids;
        for (const auto& s : shown) ids.push_back(s.id);
        return ids;
    }
    bool WasShown(const std::string& id) const {
        for (const auto& s : shown)
            if (s.id == id) return true;
        return false;
    }
    int IndexOf(const std::string& id) const {
        for (size_t i = 0; i < shown.size(); ++i)
            if (shown[i].id == id) return static_cast<int>(i);
        return -1;
    }

    uint64_t seed = 20240611;
    std::shared_ptr<engine::Runtime> runtime;
    std::shared_ptr<engine::HttpClient> http;
    std::shared_ptr<engine::SilentAudio> audio;
    std::unique_ptr<GameController> controller;
    std::shared_ptr<Player> player;
    std::vector<Shown> shown;
};

}  // namespace daytest
