// Career content: titles by exposure, the position ladder, foundation rates and
// costs, characters' techniques and the notices' shared members.
#include <gtest/gtest.h>

#include "data_rules/RuleTestSupport.h"
#include "game/Data/Character.h"
#include "game/Data/Notice.h"
#include "game/Data/TaskCollection.h"
#include "game/Data/TitleCollection.h"
#include "game/Data/WorkPositionCollection.h"

namespace ruletest {
namespace {

using CareerContentTest = ContentTest;

// Turns a missing title into the text "(none)", so that the table below can compare plain strings
// and a null result is not dereferenced.
std::string TitleIdAt(const TitleCollection& titles, int exposure) {
    const Title* title = titles.GetByExposure(exposure);
    return title ? title->id() : "(none)";
}

// The title held is the one with the highest exposureMax that does not exceed the exposure;
// despite its name, the value is where a title starts. With 0, 100 and 300, an exposure of 299
// still gives the title at 100. Below the lowest value there is none, and among equal values the
// later record wins, as "b" does over "a" at 150.
TEST_F(CareerContentTest, TitleHeldAtAnExposure) {
    struct Case {
        const char* titles;
        int exposure;
        const char* held;
    } cases[] = {
        // The test set lists 0, 300, 100: the order of the dataset does not matter.
        {nullptr, 0, "t01"},
        {nullptr, 99, "t01"},
        {nullptr, 100, "t02"},
        {nullptr, 299, "t02"},
        {nullptr, 1000, "t03"},
        {nullptr, -1, "(none)"},
        {R"([{"id":"a","exposureMax":"10"}])", 5, "(none)"},
        {R"([{"id":"a","exposureMax":"100"},{"id":"b","exposureMax":"100"}])", 150, "b"},
        {R"([{"id":"x","exposureMax":"200"},{"id":"a","exposureMax":"100"},{"id":"b","exposureMax":"100"}])",
         150, "b"},
        {R"([{"id":"x","exposureMax":"200"},{"id":"a","exposureMax":"100"},{"id":"b","exposureMax":"100"}])",
         250, "x"},
        {"[]", 1000, "(none)"},
    };
    for (const auto& c : cases) {
        // A row without its own JSON uses the shared test set. The named object lives until the
        // end of the loop body, so the reference bound to it on the next line stays valid.
        const TitleCollection own = c.titles ? TitleCollection(Json(c.titles)) : TitleCollection();
        const TitleCollection& titles = c.titles ? own : *GameController::titles;
        EXPECT_EQ(TitleIdAt(titles, c.exposure), c.held)
            << (c.titles ? c.titles : "test set") << " at " << c.exposure;
    }
}

TEST_F(CareerContentTest, PositionLadder) {
    const auto& positions = *GameController::positions;
    // The assert guards the dereferences that follow, since a level that is not in the list gives
    // null, as level 0 does below.
    ASSERT_NE(positions.GetByLevel(2), nullptr);
    EXPECT_EQ(positions.GetByLevel(2)->name(), "文員");
    EXPECT_EQ(positions.GetByLevel(2)->dailySalary(), 400);
    EXPECT_EQ(positions.GetByLevel(0), nullptr);
    EXPECT_EQ(positions.GetMaxLevel(), 3);
    // An empty list gives 0, but 0 is not a floor: the list with levels -3 and -1 must give -1.
    // The search for the maximum therefore cannot simply start from 0.
    EXPECT_EQ(WorkPositionCollection(Json("[]")).GetMaxLevel(), 0);
    EXPECT_EQ(WorkPositionCollection(Json(R"([{"level":"5"},{"level":"2"}])")).GetMaxLevel(), 5);
    EXPECT_EQ(WorkPositionCollection(Json(R"([{"level":"-3"},{"level":"-1"}])")).GetMaxLevel(), -1);
}

// The look-up keeps the levels it read: it must follow every change of the list.
TEST_F(CareerContentTest, PositionByLevelFollowsTheList) {
    WorkPositionCollection positions(
        Json(R"([{"id":"a","level":"1"},{"id":"b","level":"2"},{"id":"c","level":"2"}])"));
    ASSERT_NE(positions.GetByLevel(2), nullptr);
    EXPECT_EQ(positions.GetByLevel(2)->id(), "b");                // the first of two
    // The swap works on the public list directly and leaves its size the same, so a look-up that
    // only watched the size would still answer "b" here.
    std::swap(positions.collection[0], positions.collection[2]);  // c, b, a
    EXPECT_EQ(positions.GetByLevel(2)->id(), "c");
    EXPECT_EQ(positions.GetByLevel(1)->id(), "a");
    // Overwriting a slot also keeps the size. "c" is gone with it, which makes "b" the first
    // record of level 2 again, while level 3 appears for the first time.
    positions.collection[0] = WorkPosition(Json(R"({"id":"d","level":"3"})"));  // d, b, a
    EXPECT_EQ(positions.GetByLevel(2)->id(), "b");
    EXPECT_EQ(positions.GetByLevel(3)->id(), "d");
    // This removes "b", the last record of level 2, so that level must now give null, and "a" must
    // still be found although it has moved forward by one place.
    positions.collection.erase(positions.collection.begin() + 1);  // d, a
    EXPECT_EQ(positions.GetByLevel(2), nullptr);
    EXPECT_EQ(positions.GetByLevel(1)->id(), "a");
    // Levels that are not plain integers read as the record reader reads them (absent is 0).
    const WorkPositionCollection loose(
        Json(R"([{"id":"a","level":" 4 "},{"id":"b"},{"id":"c","level":"x"},{"id":"d","level":"-2"}])"));
    EXPECT_EQ(loose.GetByLevel(4)->id(), "a");
    // "b" has no level and the level of "c" is not a number. Both read as 0, and the earlier
    // record is the answer.
    EXPECT_EQ(loose.GetByLevel(0)->id(), "b");
    EXPECT_EQ(loose.GetByLevel(-2)->id(), "d");
    EXPECT_EQ(loose.GetByLevel(3), nullptr);
}

TEST_F(CareerContentTest, FoundationRateByPropertyKey) {
    const auto& foundations = *GameController::foundations;
    EXPECT_EQ(foundations.GetFoundationRateByPropertyKey("coreFighting"), 5);  // the first of two
    EXPECT_EQ(foundations.GetFoundationRateByPropertyKey("coreTolerance"), 3);
    EXPECT_EQ(foundations.GetFoundationRateByPropertyKey("coreKick"), 1);
    EXPECT_EQ(foundations.GetFoundationRateByPropertyKey(""), 1);
}

// The requirement is the base plus growth percent of the base for each level above 1. For 30 and
// 15 at level 3 that is 30 + 2 × 4.5 = 39; rounding the share down at each level would give 38
// instead. At level 0 one share is taken off, so 100 and 150 give 100 - 150 = -50.
TEST_F(CareerContentTest, FoundationExperienceRequired) {
    struct Case {
        int base, growth, level, expected;
    } cases[] = {
        {100, 50, 1, 100},
        {100, 50, 2, 150},
        {100, 50, 3, 200},
        {100, 50, 4, 250},
        {30, 15, 3, 39},
        {30, 15, 1, 30},
        // No floor at 0, unlike styles and spells.
        {100, 150, 0, -50},
        {0, 50, 9, 0},
    };
    for (const auto& c : cases) {
        // The numbers are written as JSON strings, the form in which the other records in these
        // tests hold them.
        Foundation foundation(Json("{\"experienceBase\":\"" + std::to_string(c.base) +
                                   "\",\"experienceGrowth\":\"" + std::to_string(c.growth) + "\"}"));
        EXPECT_EQ(foundation.GetExperienceRequired(c.level), c.expected)
            << c.base << "/" << c.growth << " at " << c.level;
    }
}

TEST_F(CareerContentTest, CharactersListKnownTechniquesWithTheirEntries) {
    const Character& character = *GameController::characters->GetById("ch01");
    const auto styles = character.styles();
    // The size is asserted before the entries are indexed. An entry whose id has no content record
    // is left out and does not yield an empty style.
    ASSERT_EQ(styles.size(), 2u);  // "gone" is no style
    // s02 comes before s01, so the list is not sorted by id.
    EXPECT_EQ(styles[0].id(), "s02");
    // Level 2 belongs to the character's entry: a style made straight from a content record starts
    // at level 1 and unselected.
    EXPECT_EQ(styles[0].level, 2);
    EXPECT_TRUE(styles[0].selected);
    EXPECT_TRUE(styles[0].strike);
    EXPECT_EQ(styles[1].id(), "s01");
    EXPECT_EQ(styles[1].name(), "詠春拳");
    EXPECT_FALSE(styles[1].selected);
    // A fresh view over the content record's own node, not a copy.
    EXPECT_EQ(styles[1].jsonNode, GameController::styles->GetStyleById("s01")->jsonNode);

    const auto spells = character.spells();
    ASSERT_EQ(spells.size(), 1u);  // "nope" is no spell
    EXPECT_EQ(spells[0].id(), "sp01");
    EXPECT_EQ(spells[0].level, 3);
    EXPECT_TRUE(spells[0].selected);
}

TEST_F(CareerContentTest, NoticeShowingsShareTheWrittenMembers) {
    // Both notices are separate objects over the same JSON node. Whatever the setters write
    // through one is read back through the other, while replaceText1 is a plain member and stays
    // with the object it was assigned to.
    Notice first = *GameController::notices->GetNoticeById("levelUp");
    Notice second = *GameController::notices->GetNoticeById("levelUp");
    first.replaceText1 = "詠春拳";
    first.SetType(-1);
    first.SetDisplayText("詠春拳提升了！");
    first.SetTimestamp(4102444800);  // beyond 32 bits of seconds
    EXPECT_EQ(second.type(), -1);
    EXPECT_EQ(second.displayText(), "詠春拳提升了！");
    EXPECT_EQ(second.timestamp(), 4102444800);
    EXPECT_EQ(second.replaceText1, "");
    EXPECT_EQ(GameController::notices->GetNoticeById("missing"), nullptr);
}

// Lookups by id give the first record of that id even after the list changed.
TEST_F(CareerContentTest, IdLookupsFollowChangesOfTheList) {
    TaskCollection today;
    // Looking up in the empty list first matters: the miss must not be remembered once the task
    // has been added below.
    EXPECT_EQ(today.GetById("tk01"), nullptr);
    const Task& content = *GameController::tasks->GetById("tk01");
    // push_back stores a copy of the record, so clearing this list later leaves the content
    // collection's own list as it was.
    today.collection.push_back(content);
    ASSERT_NE(today.GetById("tk01"), nullptr);
    EXPECT_EQ(today.GetById("tk01")->workExperience(), 20);

    today.collection.clear();
    // After the clear and this insertion the list has one entry, just as before, so the size alone
    // does not reveal the change. The old id must be gone and the new one found.
    today.collection.emplace_back(Json(R"({"id":"tk09","rate":"7"})"));
    EXPECT_EQ(today.GetById("tk01"), nullptr);
    ASSERT_NE(today.GetById("tk09"), nullptr);
    EXPECT_EQ(today.GetById("tk09")->rate(), 7);

    // The new record goes in front of one with the same id, so the answer must move from rate 7 to
    // rate 1.
    today.collection.insert(today.collection.begin(), Task(Json(R"({"id":"tk09","rate":"1"})")));
    EXPECT_EQ(today.GetById("tk09")->rate(), 1);

    EXPECT_EQ(GameController::styles->GetStyleById("s01")->name(), "詠春拳");  // not the later duplicate
    EXPECT_EQ(GameController::spells->GetSpellById("SP01"), nullptr);          // ids are case-sensitive
}

}  // namespace
}  // namespace ruletest
