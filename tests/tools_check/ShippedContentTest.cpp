// The shipped content loaded as the game loads it: every rule evaluates for
// every character without a data error, and the starting records, opponents,
// techniques and endings make a playable career.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/resources/Resources.h"
#include "engine/runtime/Random.h"
#include "game/Controller/GameController.h"
#include "game/Data/BookCollection.h"
#include "game/Data/ChapterCollection.h"
#include "game/Data/CharacterCollection.h"
#include "game/Data/ContestCollection.h"
#include "game/Data/DistrictCollection.h"
#include "game/Data/EndingCollection.h"
#include "game/Data/EntertainmentCollection.h"
#include "game/Data/EpisodeCollection.h"
#include "game/Data/EquipmentCollection.h"
#include "game/Data/IncidentCollection.h"
#include "game/Data/NpcCollection.h"
#include "game/Data/Operation.h"
#include "game/Data/Player.h"
#include "game/Data/RuleDataError.h"
#include "game/Data/SpellCollection.h"
#include "game/Data/StyleCollection.h"

namespace {

using namespace Tamarind::Data;
using Tamarind::Controller::GameController;

// Every test starts from newly installed process-wide services and newly built collections, so
// nothing that one test logs, draws or stores reaches the next.
class ShippedContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        engine::Resources::SetCurrent(
            std::make_shared<engine::Resources>(TAMARIND_TEST_DATA "/../../content"));
        engine::PreferenceStore::SetCurrent(std::make_shared<engine::PreferenceStore>());
        // The fixed seed makes random draws repeat from run to run, so a failing rule fails again.
        engine::Random::SetCurrent(std::make_shared<engine::Random>(1800));
        // The resources must be current before this call, because the collections are built from
        // the content root set above.
        GameController::BuildCollections();
        RuleDataError::ForgetReported();
        // Cleared after the build, so Errors() sees only what a test's own evaluation logs.
        engine::Log::ClearRecent();
    }

    // The texts of the recent log lines at error level, in log order; lines at other levels do not
    // fail a test.
    static std::vector<std::string> Errors() {
        std::vector<std::string> lines;
        for (const auto& line : engine::Log::Recent())
            if (line.level == engine::Log::Level::Error) lines.push_back(line.text);
        return lines;
    }

    // One new career for each character, in content order, with slots counting up from 0 so that
    // no two careers share one.
    static std::vector<Player> NewCareers() {
        std::vector<Player> careers;
        int slot = 0;
        for (const Character& character : GameController::characters->collection)
            careers.push_back(Player::FromCharacter(character, slot++));
        return careers;
    }

    // The first ending, in content order, whose condition holds for the player, or null when none
    // does. When several hold, their order in the collection decides. The pointer refers into the
    // shared collection, so it must not be kept across a rebuild.
    static const Ending* FirstEnding(Player& player) {
        for (const Ending& ending : GameController::endings->collection)
            if (ending.Validate(player)) return &ending;
        return nullptr;
    }
};

// Data errors reach the log instead of the caller, so the test runs every rule and judges only by
// the log at the end.
TEST_F(ShippedContentTest, EveryRuleEvaluatesForEveryCharacter) {
    for (Player& career : NewCareers()) {
        SCOPED_TRACE(career.name());
        for (auto* incidents :
             {GameController::incidents.get(), GameController::stories.get(),
              GameController::challengeIncidents.get(), GameController::assessmentIncidents.get()})
            for (const Incident& incident : incidents->collection) {
                // The result is dropped on purpose: true and false are both fine, and only an
                // error logged while evaluating counts.
                incident.Validate(career);
                for (const IncidentOption& option : incident.options()) {
                    // Each option gets its own clone, so one option's effects never shape the next
                    // one's. The defeat operations then run on the clone that the normal ones have
                    // already changed.
                    Player copy(career.jsonNode->Clone());
                    Operation::ExecuteAll(option.operations(), copy, incident.variables(), &option);
                    Operation::ExecuteAll(option.defeatOperations(), copy, incident.variables(), &option);
                }
            }
        for (const District& district : GameController::districts->collection) district.Validate(career);
        for (const Chapter& chapter : GameController::chapters->collection) chapter.Validate(career);
        for (const Episode& episode : GameController::episodes->collection) episode.Validate(career);
        // One clone takes the effects of all books, equipment, entertainments and contests in
        // turn, which leaves the career itself unchanged.
        Player shopper(career.jsonNode->Clone());
        for (const Book& book : GameController::books->collection)
            Operation::ExecuteAll(book.operations(), shopper, book.variables(), &book);
        for (const Equipment& equipment : GameController::equipments->collection)
            Operation::ExecuteAll(equipment.operations(), shopper, VariableList(), &equipment);
        for (const Entertainment& entertainment : GameController::entertainments->collection)
            Operation::ExecuteAll(entertainment.operations(), shopper, entertainment.variables(),
                                  &entertainment);
        // A contest keeps its operations in three lists looked up by name, and each of them is
        // run.
        for (const Contest& contest : GameController::contests->collection)
            for (const char* list : {"operations", "levelOperations", "maxLevelOperations"})
                Operation::ExecuteAll(Operation::ListOf(contest, list), shopper, contest.variables(),
                                      &contest);
    }
    // Comparing with an empty list, rather than testing for emptiness, makes a failure print the
    // offending lines.
    EXPECT_EQ(Errors(), std::vector<std::string>{});
}

TEST_F(ShippedContentTest, CharactersStartACareerThatNoEndingClosesAtOnce) {
    std::vector<Player> careers = NewCareers();
    // The shipped content has exactly five characters; adding or removing one means changing this
    // number.
    ASSERT_EQ(careers.size(), 5u);
    for (Player& career : careers) {
        SCOPED_TRACE(career.name());
        // Sets the career's length to match the SetDay(1800) below, which then lands on the last
        // day.
        career.maxDay = 1800;
        career.ResetSelectedStyles();
        career.ResetSelectedSpell();
        EXPECT_TRUE(career.strike.has_value());
        EXPECT_TRUE(career.selectedSpell.has_value());
        EXPECT_GT(career.dailySalary(), 0);
        EXPECT_GT(career.healthMax(), 0);
        EXPECT_GT(career.attack(), 0);
        // The message after << is built only when the expectation fails, and then FirstEnding() is
        // not null, so the dereference holds.
        EXPECT_EQ(FirstEnding(career), nullptr) << FirstEnding(career)->id();
        // The last day ends every career; a plain one ends quietly.
        career.SetDay(1800);
        const Ending* last = FirstEnding(career);
        // An ASSERT, because the next line dereferences the pointer.
        ASSERT_NE(last, nullptr);
        EXPECT_EQ(last->id(), "end_quiet");
    }
}

TEST_F(ShippedContentTest, AssessmentOutcomesPromoteAndDemoteByOneLevel) {
    Player career = NewCareers().front();
    // Position 3 leaves room on both sides: success must reach 4, and failure may drop to 2.
    career.SetWorkPosition(3);
    const Incident* success = GameController::assessmentIncidents->GetById("workAssessmentSuccess");
    const Incident* failure = GameController::assessmentIncidents->GetById("workAssessmentFailure");
    ASSERT_TRUE(success && failure);
    for (const IncidentOption& option : success->options()) {
        // Every option starts again from position 3; on a shared copy the promotions would add up.
        Player copy(career.jsonNode->Clone());
        Operation::ExecuteAll(option.operations(), copy, success->variables(), &option);
        EXPECT_EQ(copy.workPosition(), 4);
        EXPECT_EQ(copy.workExperience(), 0);
    }
    std::vector<int> after;
    for (const IncidentOption& option : failure->options()) {
        Player copy(career.jsonNode->Clone());
        Operation::ExecuteAll(option.operations(), copy, failure->variables(), &option);
        after.push_back(copy.workPosition());
    }
    // One entry for each failure option, in content order: the first two keep position 3 and the
    // third drops to 2. Reordering the options in the content breaks this check.
    EXPECT_EQ(after, (std::vector<int>{3, 3, 2}));
}

TEST_F(ShippedContentTest, OpponentsCanFightAndTechniquesDescribeEveryLevel) {
    for (const Player& npc : GameController::npcs->collection) {
        Player fighter(npc.jsonNode);
        SCOPED_TRACE(fighter.id());
        // The strike checked below is read after this selection, as for the new careers above.
        fighter.ResetSelectedStyles();
        EXPECT_TRUE(fighter.strike.has_value());
        EXPECT_GT(fighter.healthMax(), 0);
        EXPECT_GT(fighter.attack(), 0);
        EXPECT_GT(fighter.explode(), 100);
    }
    // Levels run from 1 to maxLevel() inclusive, and a '$' still present in a text at any of them
    // fails the test.
    for (const Style& style : GameController::styles->collection)
        for (int level = 1; level <= style.maxLevel(); ++level)
            EXPECT_EQ(style.GetFunctionText(level).find('$'), std::string::npos)
                << style.id() << " " << level;
    for (const Spell& spell : GameController::spells->collection)
        for (int level = 1; level <= spell.maxLevel(); ++level)
            EXPECT_EQ(spell.GetFunctionText(level).find('$'), std::string::npos)
                << spell.id() << " " << level;
}

}  // namespace
