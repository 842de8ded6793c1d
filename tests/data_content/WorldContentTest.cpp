// World, story and shop content: incidents and their options, levelled
// records, and every rule of the test content set evaluating cleanly.
#include <gtest/gtest.h>

#include <set>

#include "data_rules/RuleTestSupport.h"
#include "game/Data/BookCollection.h"
#include "game/Data/ContestCollection.h"
#include "game/Data/EquipmentCollection.h"
#include "game/Data/IncidentCollection.h"

namespace ruletest {
namespace {

using WorldContentTest = ContentTest;

// Reduces the options to their ids in list order, so that a test can compare content and order in
// one step.
std::vector<std::string> Indexes(const std::vector<IncidentOption>& options) {
    std::vector<std::string> out;
    for (const auto& option : options) out.push_back(option.id());
    return out;
}

// An id must be found in its own dataset and missed in another one: i01 is an office incident and
// no story, and h01 is not an office incident.
TEST_F(WorldContentTest, EachIncidentCollectionAnswersForItsOwnDataset) {
    EXPECT_NE(GameController::incidents->GetById("i01"), nullptr);
    EXPECT_EQ(GameController::stories->GetById("i01"), nullptr);
    EXPECT_EQ(GameController::incidents->GetById("h01"), nullptr);
    EXPECT_NE(GameController::challengeIncidents->GetById("c01"), nullptr);
    EXPECT_NE(GameController::assessmentIncidents->GetById("a01"), nullptr);
    // Without a name the office incidents are loaded.
    EXPECT_NE(IncidentCollection().GetById("i01"), nullptr);
}

TEST_F(WorldContentTest, IncidentAccessorsAndOptions) {
    const Incident& dinner = *GameController::incidents->GetById("i01");
    EXPECT_EQ(dinner.pool(), "office");
    EXPECT_EQ(dinner.neutraility(), 1);
    EXPECT_EQ(dinner.rate(), 10);
    EXPECT_TRUE(dinner.isForExplore());
    EXPECT_FALSE(dinner.onceOnly());
    EXPECT_EQ(dinner.variables().size(), 3u);

    const auto options = dinner.options();
    // The assert checks ids and order together and also guards the indexing below, where
    // options[0] is the option with id "1".
    ASSERT_EQ(Indexes(options), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ(options[0].npc(), "");
    EXPECT_EQ(options[1].npc(), "n01");
    EXPECT_EQ(options[1].resultType(), 2);
    // The outcomes of winning and losing are separate lists: this option has nothing in the first
    // and one operation in the second.
    EXPECT_TRUE(options[1].operations().empty());
    ASSERT_EQ(options[1].defeatOperations().size(), 1u);
    EXPECT_EQ(options[1].defeatOperations()[0].type(), "minus");
    EXPECT_TRUE(options[2].operations().empty());  // no "operations" at all
    EXPECT_EQ(options[2].result(), "冇事發生。");

    // An incident without conditions may always happen.
    TestFighter self(Json("{}"));
    // The fighter's record is an empty object, so the result cannot depend on any property the
    // fighter happens to have.
    EXPECT_TRUE(GameController::incidents->GetById("i02")->Validate(self));
}

TEST_F(WorldContentTest, ListedOptionsAreShuffledOnlyWhenAsked) {
    const Incident& fixed = *GameController::incidents->GetById("i01");
    const Incident& shuffled = *GameController::incidents->GetById("i02");
    const std::vector<std::string> documentOrder{"1", "2", "3", "4", "5"};
    // Collects the distinct orders seen; repeated ones fall together, so its size tells whether
    // any shuffling took place.
    std::set<std::vector<std::string>> orders;
    // Five options have 120 possible orders. With an even shuffle, twenty draws that all agree are
    // so unlikely that the last check does not fail by chance. The unshuffled incident is read in
    // every round too, to show that its order holds each time.
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(Indexes(fixed.ListedOptions()), (std::vector<std::string>{"1", "2", "3"}));
        auto order = Indexes(shuffled.ListedOptions());
        // Turning both lists into sets ignores the order but still requires each of the five ids
        // to be present and no other id to appear.
        EXPECT_EQ(std::set<std::string>(order.begin(), order.end()),
                  std::set<std::string>(documentOrder.begin(), documentOrder.end()));
        orders.insert(order);
    }
    EXPECT_GT(orders.size(), 1u);
}

TEST_F(WorldContentTest, LevelledRecords) {
    const Book& finance = *GameController::books->GetById("b01");
    EXPECT_EQ(finance.maxLevel(), 3);
    // Levels are indexed from 0, so with a maxLevel of 3 the valid indexes are 0 to 2, and
    // LevelName(2) is the last one.
    EXPECT_EQ(finance.LevelPrice(0), 100);
    EXPECT_EQ(finance.LevelName(2), "第三章");
    EXPECT_EQ(finance.LevelDescription(1), "投資");
    EXPECT_TRUE(finance.maxLevelHide());
    EXPECT_EQ(finance.skillName(), "理財");
    EXPECT_EQ(GameController::books->GetById("b02")->maxLevel(), 0);

    const Contest& street = *GameController::contests->GetById("k01");
    EXPECT_EQ(street.maxLevel(), 2);
    EXPECT_EQ(street.LevelNpc(1), "n02");
    EXPECT_EQ(street.LevelPrice(1), 800);
    ASSERT_EQ(street.levelOperations().size(), 1u);
    // The key is a dotted path, so it leads to a value nested inside the record and not to a
    // top-level member.
    EXPECT_EQ(street.levelOperations()[0].propertyKey(), "contests.k01.level");
    EXPECT_EQ(street.maxLevelOperations()[0].propertyKey(), "exposure");

    // Equipment runs its operations without variables, even when it has some.
    Equipment shoes(Json(R"({"levels":[{}],"variables":[{"source":"constant","value":"1"}]})"));
    EXPECT_TRUE(shoes.variables().empty());
    // maxLevel counts the entries of "levels", and an entry without any members counts as well.
    EXPECT_EQ(shoes.maxLevel(), 1);
    EXPECT_TRUE(GameController::equipments->GetById("q01")->ignoreCapacity());
}

// Every rule of the test content set evaluates without a data error.
TEST_F(WorldContentTest, TheWholeTestSetEvaluates) {
    TestFighter self(Json(R"({"mood":"50","cash":"5000","exposure":"200","workPosition":"2","day":"30"})"));
    // The list holds plain pointers for the length of the loop only; GameController keeps
    // ownership of the four collections.
    for (auto* incidents :
         {GameController::incidents.get(), GameController::stories.get(),
          GameController::challengeIncidents.get(), GameController::assessmentIncidents.get()})
        for (const Incident& incident : incidents->collection) {
            // The answer is not used. The rule is run only so that a data error in it ends up in
            // Errors(), which is checked once at the end.
            incident.Validate(self);
            for (const IncidentOption& option : incident.options()) {
                // Every option gets its own clone of the fighter's record, because operations
                // write to it. Without the clone, one option's changes would alter what the next
                // option and the next incident's conditions see. The two lists of one option do
                // share a copy, the defeat operations running second.
                TestFighter copy(self.jsonNode->Clone());
                Operation::ExecuteAll(option.operations(), copy, incident.variables(), &option);
                Operation::ExecuteAll(option.defeatOperations(), copy, incident.variables(), &option);
            }
        }
    // The conditions are evaluated before the books and equipment below, while the fighter still
    // has the values given at the top.
    for (const District& district : GameController::districts->collection) district.Validate(self);
    for (const Chapter& chapter : GameController::chapters->collection) chapter.Validate(self);
    for (const Episode& episode : GameController::episodes->collection) episode.Validate(self);
    for (const Ending& ending : GameController::endings->collection) ending.Validate(self);
    // Books and equipment work on the fighter itself, so their effects add up from one record to
    // the next.
    for (const Book& book : GameController::books->collection)
        Operation::ExecuteAll(book.operations(), self, book.variables(), &book);
    for (const Equipment& equipment : GameController::equipments->collection)
        Operation::ExecuteAll(equipment.operations(), self, equipment.variables(), &equipment);
    // The message after the check is built only when the check fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

}  // namespace
}  // namespace ruletest
