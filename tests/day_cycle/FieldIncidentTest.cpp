// Field exploration and incidents: the district map, the weighted draw and
// its record, the trigger's colours and countdown, and stories whose option
// starts a battle, won and lost, for every result type.
#include "day_cycle/DayTestSupport.h"

#include <map>

#include "engine/json/JsonNode.h"
#include "engine/json/JsonParser.h"

namespace daytest {
namespace {

using Tamarind::Data::Incident;
using Tamarind::Helper::PopupTriggerIncidentHelper;

// Adds the two steps that the field tests share: going to a district and giving battles a fixed
// outcome. WireBattle sets a hook on the current controller, so it has to be called again whenever
// SetUp has made a new one, and before the battle starts.
class FieldIncidentTest : public DayTest {
protected:
    // Enters the field on a Saturday and selects a district.
    void EnterField(const std::string& districtId, int exposure = 0) {
        StartCareer(4, [exposure](Player& p) { p.SetExposure(exposure); });
        WaitFor(Waiting::Action);
        controller->GoField();
        WaitFor(Waiting::Action);
        // A failed ASSERT in a helper returns from the helper only, not from the test. Here that
        // keeps the selection below from running outside the field.
        ASSERT_EQ(controller->location, Locations::Field);
        controller->field().OnDistrictSelected(*GameController::districts->GetById(districtId));
    }

    // Battles end as the test says: the battle side's FinishBattle.
    void WireBattle(bool victory) {
        // The hook notes the opponent and reports the outcome one second later through the
        // runtime, so FinishBattle arrives after the hook has returned, as the end of a real
        // battle would.
        controller->startBattle = [this, victory](const Player& opponent, bool, bool,
                                                  std::shared_ptr<Player>) {
            opponents.push_back(opponent.id());
            runtime->After(nullptr, 1.0, [this, victory] { controller->FinishBattle(victory); });
        };
    }

    // Ids of the opponents in the order their battles started; its size is also the number of
    // battles fought.
    std::vector<std::string> opponents;
};

TEST_F(FieldIncidentTest, TheMapShowsGreyDistrictsKoMarkersAndProgress) {
    // Exposure 60 lies below the 100 that d02 needs, so one district is open and the other grey in
    // the same view.
    EnterField("d01", 60);
    const auto& buttons = controller->field().buttons;
    ASSERT_EQ(buttons.size(), 2u);
    EXPECT_FALSE(buttons[0].grey);
    EXPECT_TRUE(buttons[1].grey) << "d02 needs exposure 100";
    EXPECT_FALSE(buttons[1].ko);
    // Two of three is 66.67 percent, and the expected text shows the fraction cut off, not rounded
    // up to 67.
    EXPECT_EQ(controller->field().percentText, "66%") << "2 of 3 episodes reached with exposure 60";
    controller->field().OnDistrictSelected(*GameController::districts->GetById("d02"));
    // With no episodes there is no total to divide by, and the text must still be a plain 0%.
    EXPECT_EQ(controller->field().percentText, "0%") << "a district without episodes";
    // A grey district can be selected but not explored: the click gives a notice and the day stays
    // at 4.
    controller->field().OnExploreClick();
    WaitFor(Waiting::Action);
    EXPECT_EQ(ShownIds().back(), "insufficientExposure");
    EXPECT_EQ(player->day(), 4);
}

TEST_F(FieldIncidentTest, ExploringWithoutAStoryEndsTheDay) {
    // An empty list leaves the draw with nothing to return. The collections are static, so this
    // also changes them for the running controller; the next test's SetUp builds them again.
    GameController::stories =
        std::make_shared<Tamarind::Data::IncidentCollection>(engine::json::JsonNode::MakeArray());
    EnterField("d01");
    controller->field().OnExploreClick();
    // The action is recorded on the click, before the day has ended.
    EXPECT_EQ(player->lastAction(), 21);
    WaitFor(Waiting::Action);
    EXPECT_EQ(player->day(), 5);
}

TEST_F(FieldIncidentTest, TheDrawSkipsClosedLastAndFailingIncidentsAndRecordsTheDrawn) {
    StartCareer(6);
    WaitFor(Waiting::Action);
    auto& incidents = GameController::incidents->collection;
    std::vector<Incident> pool(incidents.begin(), incidents.end());
    auto weight = [](const Incident& i) { return i.rate(); };
    std::map<std::string, int> drawn;
    // Each draw writes its record to the player, so the 40 draws influence one another: once i02
    // has come up it is closed and out of the pool. Turns without a result are counted under
    // "none".
    for (int i = 0; i < 40; ++i) {
        auto one = controller->DrawIncident(pool, weight, "incidents.");
        drawn[one ? one->id() : "none"]++;
    }
    EXPECT_EQ(drawn["i02"], 1) << "onceOnly closes it";
    EXPECT_EQ(player->Get<int>("incidents.i02.closed"), 1);
    // The stored count is compared with the test's own tally and not with a fixed number, because
    // how often i01 comes up depends on the random source.
    EXPECT_EQ(player->Get<int>("incidents.i01.count"), drawn["i01"]);
    EXPECT_EQ(player->Get<int>("incidents.i01.closed"), 0);
    EXPECT_EQ(player->Get<std::string>("incidents.i01.pool"), "office");
    auto zero = [](const Incident&) { return 0; };
    EXPECT_FALSE(controller->DrawIncident(pool, zero, "incidents.")) << "all weights 0 draw nothing";
    EXPECT_FALSE(controller->DrawIncident({}, weight, "incidents.")) << "an empty pool";

    // Stories go through the same draw with another prefix, so their records are kept apart from
    // those of incidents. The flag is stored as the text "False", not as a number like "closed".
    auto story = controller->DrawIncident({*GameController::stories->GetById("f02")}, weight, "stories.");
    ASSERT_TRUE(story);
    EXPECT_EQ(player->Get<std::string>("stories.f02.isForExplore"), "False");
}

TEST_F(FieldIncidentTest, WeightsFollowLuckAndRelation) {
    StartCareer(6, [](Player& p) {
        // Luck 40 raises a favourable rate of 10 by 40 percent to 14 and leaves the unfavourable
        // one at 10. At the office a relation of 70 adds 15 percent to the favourable rate: 14 *
        // 115 / 100 is 16 in whole numbers.
        p.SetLuck(40);
        p.SetWorkRelation(70);
    });
    const Incident& favourable = *GameController::incidents->GetById("i01");  // rate 10
    const Incident& unfavourable = *GameController::incidents->GetById("i02");
    EXPECT_EQ(controller->GetFieldIncidentRate(favourable), 14);
    EXPECT_EQ(controller->GetFieldIncidentRate(unfavourable), 10);
    EXPECT_EQ(controller->GetOfficeIncidentRate(favourable), 14 * 115 / 100);
    EXPECT_EQ(controller->GetOfficeIncidentRate(unfavourable), 10);
    // A poor relation works on the other side: the favourable rate keeps only its luck bonus at
    // 14, while the unfavourable one drops to 10 * 70 / 100 = 7.
    player->SetWorkRelation(10);
    EXPECT_EQ(controller->GetOfficeIncidentRate(favourable), 14);
    EXPECT_EQ(controller->GetOfficeIncidentRate(unfavourable), 10 * 70 / 100);
}

TEST_F(FieldIncidentTest, TriggerColoursAndCountdown) {
    // The values "3", "1" and "2" give yellow, green and red; "0" and an empty text share blue, so
    // a record without the value still gets a colour.
    struct Case {
        const char* neutraility;
        engine::ui::Color color;
    } cases[] = {{"3", {1, 0.92f, 0.016f, 1}},
                 {"1", {0, 1, 0, 1}},
                 {"2", {1, 0, 0, 1}},
                 {"0", {0, 0, 1, 1}},
                 {"", {0, 0, 1, 1}}};
    for (const auto& c : cases)
        EXPECT_EQ(PopupTriggerIncidentHelper::NatureColor(c.neutraility), c.color) << c.neutraility;

    StartCareer(6);
    auto& trigger = controller->trigger();
    std::vector<std::string> seen;
    bool timedOut = false;
    trigger.Init(true, "阿明");
    EXPECT_EQ(trigger.opponentText, "對手: 阿明");
    trigger.ShowTrigger([] {}, {1, 0, 0, 1}, 10, [&] { timedOut = true; });
    // The text is read before each second passes, so the first entry is 10 and the eleventh is 0.
    // The second after that fires the timeout and ends the loop, giving 11 entries. The bound
    // allows a twelfth, so a countdown that runs too long fails the size check.
    for (int i = 0; i <= 11 && !timedOut; ++i) {
        seen.push_back(trigger.countdownText);
        runtime->FastForward(1.0);
    }
    EXPECT_TRUE(timedOut);
    ASSERT_EQ(seen.size(), 11u);
    EXPECT_EQ(seen.front(), "10秒");
    EXPECT_EQ(seen.back(), "0秒");
    EXPECT_FALSE(trigger.shown);
}

// A story's battle option, won and lost, for each result type: "apply" runs
// the option's effects and reopens the result; "finish" ends the story at once.
TEST_F(FieldIncidentTest, BattleOptionsFollowTheirResultType) {
    // Each row is one battle: which story and option, how it ends, and whether a result with
    // effects must follow. A row that shows no result must also leave the exposure as it was.
    struct Case {
        const char* district;
        const char* story;
        int option;  // index among the listed options
        bool victory;
        bool resultShown;
        int exposureGain;
        int moodChange;
    } cases[] = {
        {"d01", "f01", 0, true, true, 5, 0},    // type 1 won: apply
        {"d01", "f01", 0, false, false, 0, 0},  // type 1 lost: finish
        {"d02", "f03", 0, true, false, 0, 0},   // type 2 won: finish
        {"d02", "f03", 0, false, true, 10, 0},  // type 2 lost: apply
        {"d02", "f03", 1, true, true, 1, 0},    // type 3 won: apply (unknown NPC: the fallback)
        {"d02", "f03", 1, false, true, 1, 0},   // type 3 lost: apply
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.story) + " option " + std::to_string(c.option) +
                     (c.victory ? " won" : " lost"));
        // Every row needs a fresh controller, player and story list, since the row before has
        // replaced the stories and used up a day. TearDown comes first, so the old controller is
        // gone before the objects it runs on are replaced.
        TearDown();
        SetUp();
        opponents.clear();
        // Only the story under test can be drawn.
        GameController::stories = std::make_shared<Tamarind::Data::IncidentCollection>(
            engine::json::Parse("[" + GameController::stories->GetById(c.story)->ToString() + "]"));
        WireBattle(c.victory);
        // Exposure 200 is above the 100 that d02 asks for, so the same set-up can explore either
        // district.
        EnterField(c.district, 200);
        // The baseline is taken before exploring, so the later comparison covers the whole story,
        // battle included.
        const int exposure = player->exposure();
        controller->field().OnExploreClick();
        WaitFor(Waiting::Trigger);
        EXPECT_EQ(player->lastStoryId(), c.story);
        controller->trigger().OnClick();
        WaitFor(Waiting::Option);
        auto& popup = controller->incidentPopup();
        // Options in dataset order (neither story shuffles).
        popup.OnOptionSelected(popup.options.at(c.option), c.option);
        // A result popup appears only when the option's effects apply. It has to be confirmed
        // before the day can end; in the other rows the story goes on to the day's end by itself.
        if (c.resultShown) {
            WaitFor(Waiting::Result);
            EXPECT_EQ(controller->location, Locations::Field) << "the battle returns to the field";
            EXPECT_EQ(player->exposure(), exposure + c.exposureGain);
            popup.OnResultConfirmed();
        }
        WaitFor(Waiting::Action);
        EXPECT_EQ(player->day(), 5) << "the story's continuation ends the day";
        // Exactly one battle must have started, so the outcome cannot come from a second one or
        // from a path that skipped the fight.
        ASSERT_EQ(opponents.size(), 1u);
        EXPECT_EQ(opponents.front(), "11010");
        if (!c.resultShown) {
            EXPECT_EQ(player->exposure(), exposure) << "finish applies nothing";
        }
    }
}

TEST_F(FieldIncidentTest, ALostBattleUsesTheOptionsDefeatEffects) {
    // f01 is type 1 (a loss finishes); as type 3 a loss applies.
    std::string story = GameController::stories->GetById("f01")->ToString();
    const std::string type1 = R"("resultType":"1")";
    // The edit relies on the exact spelling that ToString writes. If it is not found the test
    // stops here with the story printed; otherwise replace would be called with npos and throw.
    ASSERT_NE(story.find(type1), std::string::npos) << story;
    story.replace(story.find(type1), type1.size(), R"("resultType":"3")");
    GameController::stories =
        std::make_shared<Tamarind::Data::IncidentCollection>(engine::json::Parse("[" + story + "]"));
    WireBattle(false);
    EnterField("d01", 200);
    const int exposure = player->exposure();
    const int mood = player->mood();
    controller->field().OnExploreClick();
    WaitFor(Waiting::Trigger);
    controller->trigger().OnClick();
    WaitFor(Waiting::Option);
    controller->incidentPopup().OnOptionSelected(controller->incidentPopup().options.front(), 0);
    WaitFor(Waiting::Result);
    // Winning this option gives 5 exposure in the table above, so an unchanged exposure with a
    // lower mood shows that the defeat's effects were used and not the victory's.
    EXPECT_EQ(player->exposure(), exposure);
    EXPECT_LT(player->mood(), mood);
}

}  // namespace
}  // namespace daytest

namespace daytest {
namespace {

TEST_F(FieldIncidentTest, ThePvpSearchStartsStopsAndEndsWithANonPvpBattle) {
    int starts = 0;
    int stops = 0;
    // The start hook reports success at once by setting the pending flag, which lets the test
    // follow the search without a connection.
    controller->startPvpSearch = [&] {
        ++starts;
        controller->SetPendingPvpBattle(true);  // the connection is up
    };
    controller->stopPvpSearch = [&] { ++stops; };
    WireBattle(true);
    StartCareer(6, [](Player& p) { p.SetWorkExistence(0); });
    WaitFor(Waiting::Action);
    // The request works as a switch: the first call starts a search and the second, while one is
    // pending, stops it.
    controller->RequestPvpBattle();
    EXPECT_TRUE(controller->pendingPvpBattle());
    controller->RequestPvpBattle();
    EXPECT_FALSE(controller->pendingPvpBattle());
    EXPECT_EQ(stops, 1);

    controller->RequestPvpBattle();
    controller->GoField();  // other switches keep the search
    WaitFor(Waiting::Action);
    EXPECT_TRUE(controller->pendingPvpBattle());
    controller->GoBattle("11010");  // a non-PvP battle drops it
    // Half a second is less than the wired battle's 1 s delay, so the search must be dropped when
    // the battle starts, not when it ends. By now there have been two starts, and two stops: one
    // by request and one by this battle.
    runtime->FastForward(0.5);
    EXPECT_FALSE(controller->pendingPvpBattle());
    EXPECT_EQ(stops, 2);
    EXPECT_EQ(starts, 2);
    WaitFor(Waiting::Action);
    EXPECT_EQ(controller->location, Locations::Field) << "the battle returned to the field";
}

TEST_F(FieldIncidentTest, ABattleWithNothingWiredEndsAsADefeat) {
    StartCareer(6);
    bool defeated = false;
    controller->defeatCallback = [&] { defeated = true; };
    // With startBattle unset nobody would ever call FinishBattle, so the controller has to settle
    // the battle itself. It counts as a defeat, and play resumes at the office, where it started.
    controller->GoBattle("11010");
    runtime->FastForward(2);
    EXPECT_TRUE(defeated);
    WaitFor(Waiting::Action);
    EXPECT_EQ(controller->location, Locations::Office);
}

}  // namespace
}  // namespace daytest
