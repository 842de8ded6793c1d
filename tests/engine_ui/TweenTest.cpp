#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/runtime/Runtime.h"
#include "engine/ui/Stage.h"
#include "engine/ui/TweenGroup.h"

using namespace engine::ui;

namespace {

// A stage on its own runtime, stepped by hand at 60 frames a second.
struct Clocked {
    std::shared_ptr<engine::Runtime> runtime = std::make_shared<engine::Runtime>();
    Stage stage;
    Node& node = stage.root().Add<Node>("Box");
    Clocked() { stage.AttachTo(*runtime); }
    void Step(double seconds) { runtime->Advance(seconds); }
};

}  // namespace

TEST(Tween, ForwardPlayWaitsItsDelayThenMovesAlongItsEaseOnGameTime) {
    using E = Tween::Ease;
    struct Case {
        double delay, duration, elapsed;
        float opacity;
        bool playing;
        Tween::Ease ease = E::Linear;
    } cases[] = {
        {0, 1, 0.5, 0.5f, true},
        {0, 1, 1.0, 1.f, false},
        {0, 1, 3.0, 1.f, false},
        {0.5, 1, 0.25, 0.f, true},
        {0.5, 1, 1.0, 0.5f, true},
        {0.5, 1, 1.5, 1.f, false},
        {0, 0, 1.0 / 60, 1.f, false},  // no duration: the end value on the first frame
        {0.3, 0.3, 0.6, 1.f, false},   // 36 frames of 1/60 s land exactly on the end
        // Easing: In starts slowly, Out arrives slowly, InOut does both.
        {0, 1, 0.5, 0.25f, true, E::In},
        {0, 1, 0.5, 0.75f, true, E::Out},
        {0, 1, 0.25, 0.125f, true, E::InOut},
        {0, 1, 0.75, 0.875f, true, E::InOut},
        {0.5, 1, 1.0, 0.25f, true, E::In},  // the delay is not part of the curve
        {0, 1, 1.0, 1.f, false, E::Out},
    };
    for (const auto& c : cases) {
        Clocked t;
        t.node.opacity = 0;
        Tween& fade =
            t.node.AddTween(Tween::Kind::Alpha).SetFrom(0.f).SetTo(1.f).SetTiming(c.duration, c.delay);
        fade.ease = c.ease;
        fade.PlayForward();
        t.Step(c.elapsed);
        SCOPED_TRACE(testing::Message() << "delay " << c.delay << " duration " << c.duration << " after "
                                        << c.elapsed << " ease " << static_cast<int>(c.ease));
        EXPECT_NEAR(t.node.opacity, c.opacity, 1e-4);
        EXPECT_EQ(fade.playing(), c.playing);
    }
}

TEST(Tween, ReversePlayReturnsFromWhereItStands) {
    Clocked t;
    Tween& slide =
        t.node.AddTween(Tween::Kind::Position).SetFrom(Vec2{0, 0}).SetTo(Vec2{100, 50}).SetTiming(1, 0.2);
    slide.PlayForward();
    t.Step(0.2 + 0.6);  // delay, then 60 % of the way
    EXPECT_NEAR(t.node.position.x, 60, 1e-3);
    slide.PlayReverse();  // waits its delay again, then heads back
    t.Step(0.2);
    EXPECT_NEAR(t.node.position.x, 60, 1e-3);
    t.Step(0.3);
    EXPECT_NEAR(t.node.position.x, 30, 1e-3);
    EXPECT_NEAR(t.node.position.y, 15, 1e-3);
    t.Step(1);
    EXPECT_EQ(t.node.position, (Vec2{0, 0}));
    EXPECT_FALSE(slide.playing());
    EXPECT_FALSE(slide.forward());
}

TEST(Tween, RestartBeginsAgainAndFinishedRunsOncePerPlay) {
    Clocked t;
    int finished = 0;
    Tween& grow = t.node.AddTween(Tween::Kind::Scale).SetFrom(Vec2{1, 1}).SetTo(Vec2{2, 2}).SetTiming(0.5);
    grow.onFinished = [&] { ++finished; };
    grow.PlayForward();
    t.Step(0.75);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(t.node.scale, (Vec2{2, 2}));
    grow.PlayForward();  // already at its end: finishes on the next frame without moving
    t.Step(1.0 / 60);
    EXPECT_EQ(finished, 2);
    grow.Restart();
    EXPECT_EQ(t.node.scale, (Vec2{1, 1}));  // the beginning is applied at once
    t.Step(0.25);
    EXPECT_NEAR(t.node.scale.x, 1.5f, 1e-3);
    EXPECT_EQ(finished, 2);
    // A reset while reversed goes back to the reverse play's beginning, the end value.
    grow.PlayReverse();
    grow.ResetToBeginning();
    EXPECT_EQ(t.node.scale, (Vec2{2, 2}));
}

TEST(Tween, EveryKindWritesItsProperty) {
    Clocked t;
    auto& bar = t.stage.root().Add<Node>("Bar");
    t.node.AddTween(Tween::Kind::Rotation).SetFrom(0.f).SetTo(90.f).SetTiming(1).PlayForward();
    t.node.AddTween(Tween::Kind::Color)
        .SetFrom(Color{1, 1, 1, 1})
        .SetTo(Color{1, 0, 0, 0.5f})
        .SetTiming(1)
        .PlayForward();
    // A node without a fill ignores a fill tween rather than failing.
    bar.AddTween(Tween::Kind::Fill).SetFrom(0.f).SetTo(1.f).SetTiming(1).PlayForward();
    t.Step(0.5);
    EXPECT_NEAR(t.node.rotation, 45, 1e-3);
    EXPECT_NEAR(t.node.tint.g, 0.5f, 1e-3);
    EXPECT_NEAR(t.node.tint.a, 0.75f, 1e-3);
    EXPECT_FALSE(bar.Fill().has_value());
}

TEST(Tween, TweensOfHiddenNodesKeepTime) {
    // Flows wait a tween's time and then rely on its end state, shown or not.
    Clocked t;
    t.node.Hide();
    t.node.AddTween(Tween::Kind::Alpha).SetFrom(1.f).SetTo(0.f).SetTiming(0.4).PlayForward();
    t.Step(0.5);
    EXPECT_EQ(t.node.opacity, 0);
}

TEST(TweenGroup, LongestIsTheLargestDurationPlusDelay) {
    struct Case {
        std::vector<std::pair<double, double>> timings;  // duration, delay
        double longest;
    } cases[] = {
        {{}, 0},
        {{{0.3, 0}}, 0.3},
        {{{0.3, 0}, {0.2, 0.2}, {0.4, 0}}, 0.4},
        {{{1.0, 0}, {0.5, 0.6}}, 1.1},  // a short tween with a long delay wins
        {{{0, 0.25}}, 0.25},
    };
    for (const auto& c : cases) {
        Node node;
        TweenGroup group;
        for (auto [duration, delay] : c.timings)
            group.Add(&node.AddTween(Tween::Kind::Alpha).SetTiming(duration, delay));
        EXPECT_DOUBLE_EQ(group.Longest(), c.longest);
    }
}

TEST(TweenGroup, AFlowWaitingTheLongestFindsEveryTweenFinished) {
    Clocked t;
    auto& other = t.stage.root().Add<Node>("Other");
    TweenGroup group;
    group.Add(&t.node.AddTween(Tween::Kind::Alpha).SetFrom(0.f).SetTo(1.f).SetTiming(0.25, 0.1));
    group.Add(&other.AddTween(Tween::Kind::Scale).SetFrom(Vec2{0, 0}).SetTo(Vec2{1, 1}).SetTiming(0.3, 0.05));
    group.PlayForward();
    bool allDone = false;
    t.runtime->After(&t, group.Longest(),
                     [&] { allDone = !group.tweens()[0]->playing() && !group.tweens()[1]->playing(); });
    t.Step(0.34);
    EXPECT_FALSE(allDone);
    t.Step(0.05);
    EXPECT_TRUE(allDone);
    EXPECT_EQ(t.node.opacity, 1);
    EXPECT_EQ(other.scale, (Vec2{1, 1}));
}
