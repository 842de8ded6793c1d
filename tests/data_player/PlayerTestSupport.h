// Shared set-up of the player tests: a fresh in-memory preference store, the
// small content set of tests/fixtures/player, and day-screen hooks that record
// what a record asks of them.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/json/JsonParser.h"
#include "engine/log/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/resources/Resources.h"
#include "game/Controller/GameController.h"
#include "game/Data/Notice.h"
#include "game/Data/Player.h"
#include "game/Data/PlayerHooks.h"

namespace PlayerTests {

using Tamarind::Controller::GameController;
using Tamarind::Data::Player;

// A plain copy of one StartNotice call. Tests compare whole vectors of these, so the order and
// number of notices count as much as their contents.
struct ShownNotice {
    std::string id;  // "" when the notice was not in the dataset
    int queue = 0;
    std::string text;
    int type = 0;
    bool operator==(const ShownNotice&) const = default;
};

// gtest finds this through the namespace of ShownNotice, so a failed comparison prints the notices
// in readable form instead of raw bytes.
inline std::ostream& operator<<(std::ostream& out, const ShownNotice& n) {
    return out << "{" << n.id << ", q" << n.queue << ", \"" << n.text << "\", " << n.type << "}";
}

class RecordingHooks : public Tamarind::Data::PlayerHooks {
public:
    void StartNotice(const Tamarind::Data::Notice* notice, int queue, const std::string& text,
                     int type) override {
        // The notice may be null, which is recorded as an entry without an id. The id is copied
        // out, so the entry stays valid after the content is cleared.
        notices.push_back({notice ? notice->Get<std::string>("id") : std::string(), queue, text, type});
    }
    void ShowTitle(const std::string& title) override { titles.push_back(title); }
    void UpdateEnergyBar(int change) override { energyBar.push_back(change); }
    void UpdateHealthBar(int change) override { healthBar.push_back(change); }
    void RefreshManaBar() override { ++manaRefreshes; }

    std::vector<ShownNotice> notices;
    std::vector<std::string> titles;
    std::vector<int> energyBar;
    std::vector<int> healthBar;
    int manaRefreshes = 0;
};

// Gives a usable node even on failure: the error is recorded, but the test goes on with an empty
// object, so callers need no null check.
inline engine::json::NodePtr ParseOrFail(const std::string& text) {
    engine::json::ParseError error;
    auto node = engine::json::Parse(text, &error);
    EXPECT_TRUE(node) << error.ToString() << " in " << text;
    return node ? node : engine::json::JsonNode::MakeObject();
}

// Sets no game controller; Attached is the one for tests that expect notices or bar updates.
inline Player PlayerFrom(const std::string& json) {
    return Player(ParseOrFail(json));
}

// Installs the fixture's collections as the process-wide content.
inline void LoadFixtureContent() {
    auto text = engine::ReadFile(std::string(TAMARIND_TEST_DATA) + "/player/content.json");
    // An ASSERT returns from this function alone, which is why the function must return void. It
    // still counts as a fatal failure inside SetUp, so gtest skips the test body and no test runs
    // without its content.
    ASSERT_TRUE(text) << "missing fixture player/content.json";
    auto root = ParseOrFail(*text);
    using namespace Tamarind::Data;
    GameController::positions = std::make_shared<WorkPositionCollection>(root->Get("workPositions"));
    GameController::titles = std::make_shared<TitleCollection>(root->Get("titles"));
    GameController::foundations = std::make_shared<FoundationCollection>(root->Get("foundations"));
    GameController::styles = std::make_shared<StyleCollection>(root->Get("styles"));
    GameController::spells = std::make_shared<SpellCollection>(root->Get("spells"));
    GameController::notices = std::make_shared<NoticeCollection>(root->Get("notices"));
    GameController::incidents = std::make_shared<IncidentCollection>(root->Get("incidents"));
    GameController::stories = std::make_shared<IncidentCollection>(root->Get("stories"));
    GameController::npcs = std::make_shared<NpcCollection>(root->Get("npcs"));
    GameController::characters = std::make_shared<CharacterCollection>(root->Get("characters"));
}

// The collections are static and would carry over to later tests. The list mirrors
// LoadFixtureContent, so a collection added there needs its reset here.
inline void ClearContent() {
    GameController::positions.reset();
    GameController::titles.reset();
    GameController::foundations.reset();
    GameController::styles.reset();
    GameController::spells.reset();
    GameController::notices.reset();
    GameController::incidents.reset();
    GameController::stories.reset();
    GameController::npcs.reset();
    GameController::characters.reset();
}

class PlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        engine::Log::ClearRecent();
        // The fixture keeps its own pointer to the store it installs as current, so tests can
        // plant keys beforehand and read what Save wrote.
        prefs = std::make_shared<engine::PreferenceStore>();
        engine::PreferenceStore::SetCurrent(prefs);
        hooks = std::make_shared<RecordingHooks>();
        Tamarind::Data::PlayerHooks::SetCurrent(hooks);
        LoadFixtureContent();
    }
    void TearDown() override {
        ClearContent();
        Tamarind::Data::PlayerHooks::SetCurrent(nullptr);
        // Replaced by an empty store instead of null, so code running later still finds one,
        // without this test's keys.
        engine::PreferenceStore::SetCurrent(std::make_shared<engine::PreferenceStore>());
    }

    // A record of the running game (notices and bars on).
    Player Attached(const std::string& json) {
        Player player = PlayerFrom(json);
        // The pointer refers to the fixture's own game, so the record must not be used beyond the
        // test that made it.
        player.gameController = &game;
        player.maxDay = 1800;
        return player;
    }

    // Matches part of a line at exactly the given level. SetUp empties the log, so lines from an
    // earlier test cannot match.
    static bool Logged(engine::Log::Level level, const std::string& part) {
        for (const auto& line : engine::Log::Recent())
            if (line.level == level && line.text.find(part) != std::string::npos) return true;
        return false;
    }

    std::shared_ptr<engine::PreferenceStore> prefs;
    std::shared_ptr<RecordingHooks> hooks;
    GameController game;
};

}  // namespace PlayerTests
