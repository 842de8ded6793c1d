// The player's attribute bounds and kinds as the content check sees them: a
// writer clamps exactly where the check starts to report, writers outside the
// bounds table store what they are given, and a key is reported as computed
// or battle-only exactly when a value stored under it is never read.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <set>
#include <string>
#include <variant>
#include <vector>

#include "engine/json/JsonNode.h"
#include "engine/json/JsonParser.h"
#include "game/Controller/GameController.h"
#include "game/Data/AttributeBounds.h"
#include "game/Data/ContentChecker.h"
#include "game/Data/Player.h"
#include "game/Data/PlayerBounds.h"
#include "game/Data/WorkPositionCollection.h"

namespace {

using namespace Tamarind::Data;
using engine::json::JsonNode;
using Tamarind::Controller::GameController;

// Expected returns this as the upper end for bounds that depend on the positions, so it must match
// the highest level in kPositions. Adding a level 4 there means raising it to 4 here.
constexpr int kHighestPosition = 3;
// Parsed once for GameController::positions and once as the checker's workPositions dataset, so
// the writer and the check work from the same three levels.
const char* const kPositions = R"([
    {"id":"p1","name":"見習生","level":"1","workExperience":"100","dailySalary":"300"},
    {"id":"p2","name":"文員","level":"2","workExperience":"200","dailySalary":"400"},
    {"id":"p3","name":"主任","level":"3","workExperience":"300","dailySalary":"500"}])";

class AttributeBoundsTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The collection is static and would outlive the test, so TearDown resets it again.
        GameController::positions = std::make_shared<WorkPositionCollection>(engine::json::Parse(kPositions));
    }
    void TearDown() override { GameController::positions.reset(); }

    // A career record as a game runs it.
    static Player Career() {
        Player player(JsonNode::MakeObject());
        // An empty record has no length of career, so the limit is set here to the one Expected
        // uses for Upper::MaxDay.
        player.maxDay = PlayerBounds::kNormalMaxDay;
        return player;
    }
    // The range of a table entry in a normal career of the fixture's content.
    static AttributeBounds::Range Expected(const PlayerBound& bound) {
        // Two kinds of upper end come from the career or the content. The others use the high
        // value in the table entry itself.
        switch (bound.upper) {
            case PlayerBound::Upper::MaxDay:
                return {bound.low, PlayerBounds::kNormalMaxDay};
            case PlayerBound::Upper::HighestPosition:
                return {bound.low, kHighestPosition};
            default:
                return {bound.low, bound.high};
        }
    }
};

TEST_F(AttributeBoundsTest, EveryBoundedWriterClampsWhereTheCheckReports) {
    auto characters = JsonNode::MakeArray();
    // Gives each value a record of its own, with the case in its id, so a reported line can be
    // traced back to one written value.
    auto add = [&](const std::string& id, const std::string& key, int64_t value) {
        auto record = JsonNode::MakeObject();
        record->Set("id", JsonNode::MakeLeaf(id));
        record->Set("name", JsonNode::MakeLeaf("n"));
        record->Set(key, JsonNode::MakeLeaf(std::to_string(value)));
        characters->Add(record);
    };
    for (const PlayerBound& bound : PlayerBounds::All()) {
        const std::string name(bound.name);
        const auto range = Expected(bound);
        add("at_low_" + name, name, range.low);
        add("at_high_" + name, name, range.high);
        add("above_" + name, name, range.high + 1);
        // Nothing below INT_MIN fits an int, so a bound that starts there gets no such record. The
        // loop over the cases skips the same value.
        if (range.low > INT_MIN) add("below_" + name, name, range.low - 1);
    }
    ContentChecker checker;
    checker.AddDataset("characters", characters);
    checker.AddDataset("workPositions", engine::json::Parse(kPositions));
    std::vector<std::string> lines;
    for (const auto& problem : checker.Check().all()) lines.push_back(problem.ToString());
    // Answers the text after "characters: id: key: " in the first matching line, or an empty
    // string when the check reported nothing for that key.
    auto reported = [&](const std::string& id, const std::string& key) {
        const std::string start = "characters: " + id + ": " + key + ": ";
        for (const auto& line : lines)
            if (line.rfind(start, 0) == 0) return line.substr(start.size());
        return std::string();
    };

    for (const PlayerBound& bound : PlayerBounds::All()) {
        const std::string name(bound.name);
        SCOPED_TRACE(name);
        const auto range = Expected(bound);
        const std::string rangeText = std::to_string(range.low) + "…" + std::to_string(range.high);
        // For a range of 0 to 100 the writes are 0, 100, 101 and -1, which must be stored as 0,
        // 100, 100 and 0.
        const struct {
            int64_t written;
            int64_t stored;
            const char* id;
        } cases[] = {{range.low, range.low, "at_low_"},
                     {range.high, range.high, "at_high_"},
                     {range.high + 1, range.high, "above_"},
                     {range.low - 1, range.low, "below_"}};
        for (const auto& c : cases) {
            if (c.written < INT_MIN) continue;
            Player player = Career();
            player.SetItem(name, PropertyValue(static_cast<int>(c.written)));
            EXPECT_EQ(player.Get<std::string>(name), std::to_string(c.stored)) << "written " << c.written;
            // A value stored unchanged must have no report. With a range of 0 to 100, writing 101
            // stores 100 and expects "101 is outside 0…100".
            const std::string expected =
                c.written == c.stored ? "" : std::to_string(c.written) + " is outside " + rangeText;
            EXPECT_EQ(reported(c.id + name, name), expected) << "stored " << c.written;
        }
    }
}

TEST_F(AttributeBoundsTest, WritersWithoutABoundStoreWhatTheyAreGiven) {
    // Each of these is bounded by its own maximum attribute.
    const std::set<std::string> boundedByMaximum = {"energy", "health", "mana"};
    for (const Property& property : Player::PropertyTableOfPlayer().all()) {
        Player player = Career();
        // Leaves only integer properties that have a writer, are kept in the record and have no
        // limit in the table or by a maximum attribute.
        if (!property.write || property.source != Property::Source::Record ||
            !std::holds_alternative<int>(property.read(player)) || PlayerBounds::Find(property.name) ||
            boundedByMaximum.count(property.name))
            continue;
        // Far outside any ordinary limit in both directions, yet within an int, so a clamp would
        // show as a different number.
        for (int written : {-123456789, 123456789}) {
            player.SetItem(property.name, PropertyValue(written));
            EXPECT_EQ(player.Get<std::string>(property.name), std::to_string(written)) << property.name;
        }
    }
}

TEST_F(AttributeBoundsTest, TheCheckCallsAKeyNeverReadExactlyWhenAStoredValueChangesNothing) {
    for (const Property& property : Player::PropertyTableOfPlayer().all()) {
        // What remains is either read-only or written to a field.
        if (property.write && property.source != Property::Source::Field) continue;
        Player player = Career();
        const PropertyValue before = property.read(player);
        // The stored text must differ from what an empty career reads, or a key that is read would
        // look as if it were not.
        player.Set(property.name, std::holds_alternative<bool>(before) ? "True" : "37");
        const bool read = property.read(player) != before;
        // A key whose stored value is read must be in neither group. An unread key is computed
        // when it has no writer and battle-only when it has one.
        EXPECT_EQ(AttributeBounds::IsComputed(property.name), !read && !property.write) << property.name;
        EXPECT_EQ(AttributeBounds::IsBattleOnly(property.name), !read && property.write) << property.name;
    }
}

}  // namespace
