// Shared set-up of the battle tests: the small content of
// tests/fixtures/battle, a fresh runtime and a seeded random source, and a
// day-screen host that records what the battle asks of it.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"
#include "engine/json/JsonParser.h"
#include "engine/log/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/resources/Resources.h"
#include "engine/runtime/Random.h"
#include "engine/runtime/Runtime.h"
#include "game/Controller/BattleController.h"
#include "game/Controller/BattleHost.h"
#include "game/Controller/GameController.h"
#include "game/Data/Player.h"
#include "game/Data/RuleDataError.h"

namespace BattleTests {

using Tamarind::Controller::BattleController;
using Tamarind::Controller::GameController;
using Tamarind::Data::Player;

inline engine::json::NodePtr Json(const std::string& text) {
    engine::json::ParseError error;
    auto node = engine::json::Parse(text, &error);
    EXPECT_TRUE(node) << error.ToString() << " in " << text;
    return node ? node : engine::json::JsonNode::MakeObject();
}

inline engine::json::NodePtr& FixtureRoot() {
    static engine::json::NodePtr root;
    if (!root) {
        auto text = engine::ReadFile(std::string(TAMARIND_TEST_DATA) + "/battle/content.json");
        EXPECT_TRUE(text) << "missing fixture battle/content.json";
        root = Json(text ? *text : "{}");
    }
    return root;
}

// A fresh fighter from the fixture's "fighters" (a deep copy, so tests may change it).
inline std::shared_ptr<Player> Fighter(const std::string& name) {
    return std::make_shared<Player>(Json(FixtureRoot()->Get("fighters")->Get(name)->ToString()));
}

struct ShownNotice {
    std::string id;
    std::string text;
    int type = 0;
    bool operator==(const ShownNotice&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const ShownNotice& n) {
    return out << "{" << n.id << ", \"" << n.text << "\", " << n.type << "}";
}

// The day screen as the battle sees it; every notice finishes at once.
class RecordingHost : public Tamarind::Controller::BattleHost {
public:
    std::shared_ptr<Player> GamePlayer() override { return player; }
    void LinkPlayer(Player&) override { ++links; }
    void BlackMask(bool press, double) override { blackMask.push_back(press); }
    void ReturnFromBattle() override { ++returns; }
    void OpenBattleStatus(std::shared_ptr<Player> fighter) override { statusOpened = fighter->id(); }
    void ClosePopup() override { ++popupsClosed; }
    void RefreshHealthBar() override { ++healthBarRefreshes; }
    void PlayBattleMusic() override { ++musicStarts; }
    void SetNoticesEnabled(bool enabled) override { noticesEnabled = enabled; }
    void StartNotice(const std::string& id, const std::string& text, int type,
                     std::function<void()> finished) override {
        notices.push_back({id, text, type});
        enabledAtNotice.push_back(noticesEnabled);
        if (finished) finished();
    }

    std::shared_ptr<Player> player;
    int links = 0;
    std::vector<bool> blackMask;
    int returns = 0;
    std::string statusOpened;
    int popupsClosed = 0;
    int healthBarRefreshes = 0;
    int musicStarts = 0;
    bool noticesEnabled = true;
    std::vector<ShownNotice> notices;
    std::vector<bool> enabledAtNotice;
};

class BattleTest : public ::testing::Test {
protected:
    // Before the fixtures' members: controllers run on the runtime current when they are made.
    BattleTest() : runtime(std::make_shared<engine::Runtime>()) { engine::Runtime::SetCurrent(runtime); }

    void SetUp() override {
        engine::Log::SetEcho(false);
        engine::Log::ClearRecent();
        Tamarind::Data::RuleDataError::ForgetReported();
        engine::Random::SetCurrent(std::make_shared<engine::Random>(20261223));
        audio = std::make_shared<engine::SilentAudio>();
        engine::Audio::SetCurrent(audio);
        auto& root = FixtureRoot();
        using namespace Tamarind::Data;
        GameController::config = std::make_shared<Config>(root->Get("config"));
        GameController::notices = std::make_shared<NoticeCollection>(root->Get("notices"));
        GameController::styles = std::make_shared<StyleCollection>(root->Get("styles"));
        GameController::spells = std::make_shared<SpellCollection>(root->Get("spells"));
        host.player = Fighter("player");
    }
    void TearDown() override {
        GameController::config.reset();
        GameController::notices.reset();
        GameController::styles.reset();
        GameController::spells.reset();
        engine::Audio::SetCurrent(nullptr);
        engine::Runtime::SetCurrent(std::make_shared<engine::Runtime>());
    }

    static bool Logged(engine::Log::Level level, const std::string& part) {
        for (const auto& line : engine::Log::Recent())
            if (line.level == level && line.text.find(part) != std::string::npos) return true;
        return false;
    }

    // Runs frames until `done` holds or `seconds` of game time have passed.
    bool RunUntil(const std::function<bool()>& done, double seconds = 600, double step = 0.1) {
        for (double t = 0; t < seconds; t += step) {
            if (done()) return true;
            runtime->RunFrame(step);
        }
        return done();
    }

    std::shared_ptr<engine::Runtime> runtime;
    std::shared_ptr<engine::SilentAudio> audio;
    RecordingHost host;
};

}  // namespace BattleTests
