/*
 * Drives a Stage with taps and raw pointer events and checks which button's handler ran. A Scene
 * holds two overlapping buttons under one screen node, their tap counters and a log of the sound
 * cues the stage sends out. Tests change the tree, send input through the stage, then read the
 * counters back. Each case builds its own Scene, so a node hidden or added in one cannot affect
 * the next.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Stage.h"

using namespace engine::ui;

namespace {

// Two overlapping buttons (Front over Back) with a counter each.
struct Scene {
    Stage stage;
    // Members are initialised in the order they are declared, so stage has to stay first and
    // screen has to come before the two buttons added to it.
    Node& screen = stage.root().Add<Node>("Screen");
    Button& back = screen.Add<Button>("Back");
    Button& front = screen.Add<Button>("Front");
    int backTaps = 0, frontTaps = 0;
    std::vector<std::string> sounds;

    Scene() {
        screen.size = {720, 1280};
        for (Button* b : {&back, &front}) b->size = {200, 100};
        // Back covers x 100...300, y 100...200 and Front covers x 150...350, y 120...220. So (200,
        // 150) lies on both, while (120, 110) lies on Back alone.
        back.position = {100, 100};
        front.position = {150, 120};
        // The handlers capture this Scene by address, so it must stay where it was built; a copy
        // would leave them counting into the old one.
        back.onClick = [this] { ++backTaps; };
        front.onClick = [this] { ++frontTaps; };
        stage.onButtonSound.Connect([this](const std::string& cue) { sounds.push_back(cue); });
    }
};

}  // namespace

TEST(HitTest, TapsReachTheTopmostShownEnabledButton) {
    struct Case {
        const char* name;
        void (*arrange)(Scene&);
        Vec2 at;
        int front, back;
    } cases[] = {
        {"the later sibling is on top", [](Scene&) {}, {200, 150}, 1, 0},
        {"outside the front one", [](Scene&) {}, {120, 110}, 0, 1},
        {"nothing there", [](Scene&) {}, {600, 900}, 0, 0},
        {"hidden front: the one below", [](Scene& s) { s.front.Hide(); }, {200, 150}, 0, 1},
        {"hidden parent: neither", [](Scene& s) { s.screen.Hide(); }, {200, 150}, 0, 0},
        {"faded out: not hit", [](Scene& s) { s.front.opacity = 0; }, {200, 150}, 0, 1},
        {"disabled front takes the tap and ignores it",
         [](Scene& s) { s.front.enabled = false; },
         {200, 150},
         0,
         0},
        {"an input mask covers both",
         [](Scene& s) {
             // Added after both buttons, so it is the topmost sibling.
             auto& mask = s.screen.Add<Panel>("Mask");
             mask.stretch = true;
             mask.blocksInput = true;
         },
         {200, 150},
         0,
         0},
        {"a plain panel on top lets taps through",
         [](Scene& s) { s.screen.Add<Panel>("Glass").stretch = true; },
         {200, 150},
         1,
         0},
        {"rotated a quarter turn about its pivot",
         [](Scene& s) {
             // With a centred pivot the position is the middle: turned, the button spans x
             // 450...550, y 500...700. The tap at y 690 would miss it unturned, when it ends at y
             // 650.
             s.front.pivot = {0.5f, 0.5f};
             s.front.position = {500, 600};
             s.front.rotation = 90;  // now 100 wide, 200 tall
         },
         {500, 690},
         1,
         0},
        {"rotated: the old extent misses",
         [](Scene& s) {
             // Unturned it would reach x 600 and take the tap at x 590; turned it ends at x 550.
             s.front.pivot = {0.5f, 0.5f};
             s.front.position = {500, 600};
             s.front.rotation = 90;
         },
         {590, 600},
         0,
         0},
    };
    for (const auto& c : cases) {
        Scene s;
        c.arrange(s);
        s.stage.Tap(c.at);
        EXPECT_EQ(s.frontTaps, c.front) << c.name;
        EXPECT_EQ(s.backTaps, c.back) << c.name;
        // One cue per tap that a button acts on: a disabled, hidden or masked button must stay
        // silent too.
        EXPECT_EQ(s.sounds.size(), static_cast<size_t>(c.front + c.back)) << c.name;
    }
}

TEST(HitTest, AScrollViewClipsTapsToItsViewAndDragsScroll) {
    Stage stage;
    auto& scroll = stage.root().Add<ScrollView>("Scroll");
    scroll.position = {0, 100};
    scroll.size = {720, 300};
    int taps = 0;
    auto& low = scroll.Add<Button>("Low");
    // The view shows y 100...400 of the stage, so content y 500 lands at stage y 600, and the
    // button at 600...700.
    low.position = {0, 500};  // below the view until scrolled
    low.size = {720, 100};
    low.onClick = [&] { ++taps; };

    stage.Tap({360, 650});  // where the button is, but outside the view
    EXPECT_EQ(taps, 0);
    // Drag up by 350: the content moves as far as it reaches (300 past the view).
    stage.PointerDown({360, 380});
    stage.PointerMove({360, 200});
    // The drag has now left the view, whose top is at y 100, and must still scroll. It asks for
    // 350, but the content ends at 600 and the view is 300 tall, so it stops at 300.
    stage.PointerMove({360, 30});
    stage.PointerUp({360, 30});
    EXPECT_EQ(taps, 0);  // a drag is not a tap
    EXPECT_EQ(scroll.scroll().y, 300);
    stage.Tap({360, 350});  // the button now shows at 300...400
    EXPECT_EQ(taps, 1);
    scroll.ResetPosition();
    // Back at scroll 0 the button is at 600...700 again, so the same point finds nothing.
    stage.Tap({360, 350});
    EXPECT_EQ(taps, 1);
}

TEST(HitTest, APressIsATapOnlyWhenItEndsOnItsNode) {
    Scene s;
    s.stage.PointerDown({200, 150});
    s.stage.PointerUp({205, 152});  // a little wobble still taps
    s.stage.PointerDown({200, 150});
    // (110, 110) is on Back only, as Front starts at x 150. Neither button counts this press:
    // Front lost it and Back never had it.
    s.stage.PointerUp({110, 110});  // slid off onto the other button
    EXPECT_EQ(s.frontTaps, 1);
    EXPECT_EQ(s.backTaps, 0);
}

TEST(HitTest, AHandlerMayTearDownItsOwnScreen) {
    Scene s;
    int handled = 0;
    // Replaces the Scene's handler, so frontTaps stays out of this test. The count goes up before
    // the tree is cleared, and afterwards the test reads only plain values, not the references to
    // the removed nodes.
    s.front.onClick = [&s, &handled] {
        ++handled;
        s.stage.root().ClearChildren();
    };
    s.stage.Tap({200, 150});
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(s.backTaps, 0);  // the tap does not carry on to what lay below
    // The cue is still expected, though the handler removed the button that was tapped.
    EXPECT_EQ(s.sounds, (std::vector<std::string>{"confirm"}));
    EXPECT_TRUE(s.stage.root().children().empty());
    EXPECT_EQ(s.stage.Tap({200, 150}), nullptr);
}
