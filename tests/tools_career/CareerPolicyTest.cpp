// Headless careers under the career tool's policies: the routine policy plays
// as it always has, the task policy climbs the ladder through real
// assessments, and a policy of a test's own works tasks through the task
// popup's code.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <numeric>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/Data/Player.h"
#include "game/Helper/PopupTaskHelper.h"
#include "tools/career/CareerRunner.h"
#include "tools/career/RoutinePolicy.h"
#include "tools/career/TaskPolicy.h"

namespace {

using Tamarind::Tools::CareerPolicy;
using Tamarind::Tools::CareerRunner;
using Tamarind::Tools::CareerTurn;

constexpr const char* kSmallContent = TAMARIND_TEST_DATA "/day";
constexpr const char* kShippedContent = TAMARIND_TEST_DATA "/../../content";

CareerRunner::Result Play(const std::string& content, uint64_t seed, std::shared_ptr<CareerPolicy> policy,
                          const std::string& character = "1", int maxDays = 0) {
    engine::Log::SetEcho(false);
    CareerRunner::Options options;
    options.content = content;
    options.seed = seed;
    options.character = character;
    options.maxDays = maxDays;
    options.policy = std::move(policy);
    return CareerRunner(options).Run();
}

int64_t CashOverMonths(const CareerRunner::Result& result) {
    return std::accumulate(result.months.begin(), result.months.end(), int64_t{0},
                           [](int64_t sum, const CareerRunner::Month& m) { return sum + m.cash; });
}

// The routine policy (the default) plays the small content's careers to the
// same months and endings as before policies could be chosen (the figures
// are those careers' own).
TEST(CareerPolicyTest, RoutinePolicyPlaysAsBefore) {
    struct Case {
        uint64_t seed;
        int day, months, battles;
        int64_t cashOverMonths;
    };
    for (const Case& c : {Case{7, 1620, 53, 116, 26070500}, Case{11, 1650, 54, 118, 26682100},
                          Case{2026, 1620, 53, 116, 25851000}}) {
        SCOPED_TRACE("seed " + std::to_string(c.seed));
        const auto result = Play(kSmallContent, c.seed, nullptr);
        ASSERT_TRUE(result.error.empty()) << result.error;
        EXPECT_FALSE(result.stalled);
        EXPECT_EQ(result.policy, "routine");
        EXPECT_EQ(result.ending, "rich");
        EXPECT_EQ(result.day, c.day);
        EXPECT_EQ(static_cast<int>(result.months.size()), c.months);
        EXPECT_EQ(result.battles, c.battles);
        EXPECT_EQ(CashOverMonths(result), c.cashOverMonths);
        EXPECT_EQ(result.last.counts.tasksWorked, 0);
    }
}

// On the shipped content the routine career never leaves its first position;
// the task policy's career is promoted by passed assessments, and its months
// show the climb.
TEST(CareerPolicyTest, TaskPolicyClimbsThroughAssessments) {
    const auto routine = Play(kShippedContent, 2026, nullptr);
    ASSERT_TRUE(routine.error.empty()) << routine.error;
    EXPECT_EQ(routine.last.workPosition, 1);
    EXPECT_EQ(routine.last.counts.assessmentsPassed, 0);

    const auto climb = Play(kShippedContent, 2026, std::make_shared<Tamarind::Tools::TaskPolicy>());
    ASSERT_TRUE(climb.error.empty()) << climb.error;
    EXPECT_FALSE(climb.stalled);
    EXPECT_EQ(climb.policy, "tasks");
    EXPECT_GE(climb.last.workPosition, 2);
    // Every promotion is a passed assessment (the policy takes the first
    // option, which never demotes).
    EXPECT_EQ(climb.last.counts.assessmentsPassed, climb.last.workPosition - 1);
    EXPECT_GT(climb.last.counts.tasksCompleted, 0);
    EXPECT_FALSE(climb.last.positionName.empty());
    ASSERT_FALSE(climb.months.empty());
    EXPECT_TRUE(std::is_sorted(climb.months.begin(), climb.months.end(),
                               [](const auto& a, const auto& b) { return a.workPosition < b.workPosition; }));
    EXPECT_LT(climb.months.front().workPosition, climb.last.workPosition);
}

// A policy of a test's own: the first of today's tasks on every office day,
// each step recorded as the game stored it.
class FirstTaskPolicy : public Tamarind::Tools::RoutinePolicy {
public:
    struct Step {
        std::string task;
        int maxLevel, levelBefore, levelAfter, experienceBefore, experienceAfter, gain;
    };
    std::vector<Step> steps;

protected:
    void Office(CareerTurn& turn) override {
        if (turn.TasksToday().empty()) return RoutinePolicy::Office(turn);
        const Tamarind::Data::Task task = turn.TasksToday().front();
        auto& p = turn.player();
        Step step{task.id(),
                  task.maxLevel(),
                  turn.TaskLevel(task),
                  0,
                  p.workExperience(),
                  0,
                  Tamarind::Helper::PopupTaskHelper::WorkExperienceGain(task, p)};
        ASSERT_TRUE(turn.WorkOnTask(task));
        step.levelAfter = turn.TaskLevel(task);
        step.experienceAfter = p.workExperience();
        steps.push_back(step);
    }
};

TEST(CareerPolicyTest, TaskStepsRaiseTheLevelAndCompletionCreditsWorkExperience) {
    auto policy = std::make_shared<FirstTaskPolicy>();
    const auto result = Play(kSmallContent, 7, policy, "1", 60);
    ASSERT_TRUE(result.error.empty()) << result.error;
    ASSERT_FALSE(policy->steps.empty());
    int completed = 0, partial = 0;
    for (const auto& s : policy->steps) {
        SCOPED_TRACE(s.task + " from level " + std::to_string(s.levelBefore));
        if (s.levelBefore + 1 < s.maxLevel) {
            ++partial;
            EXPECT_EQ(s.levelAfter, s.levelBefore + 1);
            EXPECT_EQ(s.experienceAfter, s.experienceBefore);
        } else {
            ++completed;
            EXPECT_EQ(s.levelAfter, 0);
            EXPECT_GT(s.gain, 0);
            EXPECT_EQ(s.experienceAfter, std::min(9999, s.experienceBefore + s.gain));
        }
    }
    EXPECT_GT(partial, 0);
    EXPECT_GT(completed, 0);
    EXPECT_EQ(result.last.counts.tasksWorked, static_cast<int>(policy->steps.size()));
    EXPECT_EQ(result.last.counts.tasksCompleted, completed);
}

// A policy that never acts ends the career with an error instead of holding it.
class IdlePolicy : public CareerPolicy {
public:
    std::string name() const override { return "idle"; }

protected:
    void Office(CareerTurn&) override {}
    void Home(CareerTurn&) override {}
};

TEST(CareerPolicyTest, APolicyThatNeverActsEndsTheCareerWithAnError) {
    const auto result = Play(kSmallContent, 7, std::make_shared<IdlePolicy>());
    EXPECT_NE(result.error.find("the policy 'idle' took no action"), std::string::npos)
        << result.error;
}

TEST(CareerPolicyTest, PoliciesByName) {
    for (const auto& name : CareerPolicy::Names()) {
        const auto policy = CareerPolicy::Make(name);
        ASSERT_TRUE(policy) << name;
        EXPECT_EQ(policy->name(), name);
    }
    EXPECT_FALSE(CareerPolicy::Make("bogus"));
    EXPECT_FALSE(CareerPolicy::Make(""));
}

}  // namespace

// A career kept in a data directory is the game's to continue: slot 0, at the morning the run stopped.
TEST(CareerPolicyTest, ASaveDirectoryHoldsTheCareerForTheGame) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("tamarind-career-save-" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    engine::Log::SetEcho(false);
    CareerRunner::Options options;
    options.content = kShippedContent;
    options.seed = 2026;
    options.character = "2";
    options.maxDays = 12;
    options.saveDir = dir;
    const auto result = CareerRunner(options).Run();
    ASSERT_TRUE(result.error.empty()) << result.error;
    {
        auto store = std::make_shared<engine::PreferenceStore>(dir / engine::PreferenceStore::kFileName);
        engine::PreferenceStore::SetCurrent(store);
        const auto save = Tamarind::Data::Player::FromSlot(0);
        EXPECT_TRUE(save.HasNode());
        EXPECT_EQ(save.day(), result.day);
        EXPECT_EQ(save.cash(), result.last.cash);
        engine::PreferenceStore::SetCurrent(nullptr);
    }
    std::filesystem::remove_all(dir);
}
