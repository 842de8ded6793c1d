/*
 * Puts the process-wide state into a known condition before a test and captures what the rule code
 * does to it. ContentTest::SetUp installs resources, preferences and a random source, and then
 * builds the collections from them. Notices raised through PlayerHooks land in the NoticeRecorder,
 * and logged errors are read back through Errors(). Json() turns literals into nodes for a
 * TestFighter, whose property table pairs names with getters and setters so that rules can reach
 * them by key.
 */
#pragma once

// Shared by the rule and content tests: the small test content set
// (tests/fixtures/content) loaded as the process-wide collections, a fighter
// record with a few bounded properties, and a recorder of raised notices.

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "engine/json/JsonParser.h"
#include "engine/log/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/resources/Resources.h"
#include "engine/runtime/Random.h"
#include "game/Controller/GameController.h"
#include "game/Data/Notice.h"
#include "game/Data/Player.h"
#include "game/Data/PlayerHooks.h"
#include "game/Data/PropertyTable.h"
#include "game/Data/RuleDataError.h"

namespace ruletest {

using namespace Tamarind::Data;
using Tamarind::Controller::GameController;

// Copies of the arguments of one StartNotice call. The defaulted equality compares all four
// fields, so a whole vector can be matched with EXPECT_EQ.
struct RaisedNotice {
    std::string id;
    int queue = 0;
    std::string text;
    int type = 0;
    bool operator==(const RaisedNotice&) const = default;
};

// gtest finds this by argument-dependent lookup, so a failed comparison prints readable fields.
inline std::ostream& operator<<(std::ostream& out, const RaisedNotice& n) {
    return out << "{" << n.id << ", queue " << n.queue << ", \"" << n.text << "\", type " << n.type << "}";
}

class NoticeRecorder : public PlayerHooks {
public:
    void StartNotice(const Notice* notice, int queueIndex, const std::string& replaceText,
                     int type) override {
        // A null notice is still recorded, as "(none)", so the call counts and the pointer is not
        // dereferenced.
        raised.push_back({notice ? notice->id() : "(none)", queueIndex, replaceText, type});
    }
    std::vector<RaisedNotice> raised;
};

// A record with a handful of named properties whose writers clamp, standing in
// for the player's own attributes.
class TestFighter : public Player {
public:
    using Player::Player;

    int cash() const { return Get<int>("cash"); }
    // Bounded from above only: 1,000,000,000 is stored as 999,999,999, while a negative amount
    // stays as given.
    void SetCash(int v) { Set("cash", std::min(v, 999999999)); }
    int mood() const { return Get<int>("mood"); }
    void SetMood(int v) { Set("mood", std::clamp(v, 0, 100)); }
    int coreFighting() const { return Get<int>("coreFighting"); }
    void SetCoreFighting(int v) { Set("coreFighting", std::clamp(v, 0, 20)); }
    int exposure() const { return Get<int>("exposure"); }
    void SetExposure(int v) { Set("exposure", std::clamp(v, 0, 500)); }
    bool isNPC() const { return Get<bool>("isNPC"); }
    bool married() const { return Get<bool>("married"); }
    void SetMarried(bool v) { Set("married", v); }
    std::string lastIncidentId() const { return Get<std::string>("lastIncidentId"); }
    void SetLastIncidentId(std::string v) { Set("lastIncidentId", v); }
    float luckFactor() const { return Get<float>("luckFactor"); }
    // Stored as text made by PropertyValueText; the other setters hand their value straight to
    // Set.
    void SetLuckFactor(float v) { Set("luckFactor", PropertyValueText(v)); }

    const PropertyTable* Properties() const override {
        // Built on the first call and shared by every fighter, since entries name member functions
        // and hold no object's values. isNPC is listed without a setter.
        static const PropertyTable table{
            MakeProperty<&TestFighter::cash, &TestFighter::SetCash>("cash"),
            MakeProperty<&TestFighter::mood, &TestFighter::SetMood>("mood"),
            MakeProperty<&TestFighter::coreFighting, &TestFighter::SetCoreFighting>("coreFighting"),
            MakeProperty<&TestFighter::exposure, &TestFighter::SetExposure>("exposure"),
            MakeProperty<&TestFighter::isNPC>("isNPC"),
            MakeProperty<&TestFighter::married, &TestFighter::SetMarried>("married"),
            MakeProperty<&TestFighter::lastIncidentId, &TestFighter::SetLastIncidentId>("lastIncidentId"),
            MakeProperty<&TestFighter::luckFactor, &TestFighter::SetLuckFactor>("luckFactor"),
        };
        return &table;
    }
};

// A parse failure fails the test without stopping it: the caller gets an empty object, so the
// result is not null.
inline NodePtr Json(const std::string& text) {
    engine::json::ParseError error;
    NodePtr node = engine::json::Parse(text, &error);
    EXPECT_TRUE(node) << error.ToString() << " in " << text;
    return node ? node : engine::json::JsonNode::MakeObject();
}

// Loads the test content set as the process-wide collections, with a fresh
// preference store, a seeded random source and notices captured.
class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        engine::Resources::SetCurrent(std::make_shared<engine::Resources>(TAMARIND_TEST_DATA "/content"));
        engine::PreferenceStore::SetCurrent(std::make_shared<engine::PreferenceStore>());
        // The fixed seed makes random draws repeat from run to run.
        engine::Random::SetCurrent(std::make_shared<engine::Random>(20240611));
        GameController::BuildCollections();
        notices = std::make_shared<NoticeRecorder>();
        PlayerHooks::SetCurrent(notices);
        // Problems are reported once, so earlier reports are forgotten here. Clearing the log last
        // keeps lines from the build above out of Errors().
        RuleDataError::ForgetReported();
        engine::Log::ClearRecent();
    }
    void TearDown() override { PlayerHooks::SetCurrent(nullptr); }

    // Error lines logged since SetUp.
    static std::vector<std::string> Errors() {
        std::vector<std::string> lines;
        for (const auto& line : engine::Log::Recent())
            if (line.level == engine::Log::Level::Error) lines.push_back(line.text);
        return lines;
    }

    std::shared_ptr<NoticeRecorder> notices;
};

}  // namespace ruletest
