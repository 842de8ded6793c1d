/*
 * Checks the script language through the real demo layout: what the steps do to the screen, how
 * long waits take in game time, and how failures are worded. Each driver starts with a fresh demo
 * screen, and the tests read back its state, its error and its parsed dumps. A script with a parse
 * error runs nothing, while one that fails midway stops at that step with the line number in its
 * message.
 */
#include <gtest/gtest.h>

#include <SDL_image.h>
#include <unistd.h>

#include "DemoDriver.h"
#include "engine/ui/Label.h"

using State = engine::automation::ScriptDriver::State;

TEST(DemoScript, APlayerWalkThroughTheDemo) {
    // The whole walk uses one driver, so later dumps see earlier steps: the cash raised first
    // shows again in the record dump at the end.
    DemoDriver d;
    ASSERT_TRUE(d.demo);
    ASSERT_TRUE(d.Play(R"(# every kind of step, against the demo layout
tap Demo/Buttons/Raise
dump node Demo/Card/Cash
tap Demo/Buttons/Hurt
wait 0.5
dump node Demo/Card/HealthBar
type Demo/NameField "李 小龍"
key backspace
key enter
dump node Demo/Card/Name
tap Demo/ListFrame/Scroll/List/wingChun/Open
wait visible Demo/Popup 1
wait text 視窗已開啟 1
dump node Demo/Popup/Window/Title
back
wait hidden Demo/Popup 1
dump record player
)")
                    .empty());
    ASSERT_EQ(d.state, State::Finished) << d.error;
    auto dumps = d.Dumps();
    ASSERT_EQ(dumps.size(), 5u) << d.out.str();
    EXPECT_EQ(dumps[0]->Get("text")->Value(), "1300");  // the bound label refreshed on the write
    EXPECT_EQ(dumps[1]->Get("fill")->Value(), "0.55");  // the fill tween has run its 0.4 s
    // The backspace removes one whole character from 李 小龍, which is three bytes in UTF-8, and
    // Enter then commits the rest.
    EXPECT_EQ(dumps[2]->Get("text")->Value(), "李 小");
    EXPECT_EQ(dumps[3]->Get("text")->Value(), "詠春拳入門");
    EXPECT_EQ(dumps[3]->Get("visible")->Value(), "true");
    EXPECT_EQ(dumps[4]->Get("json")->Get("cash")->Value(), "1300");
    EXPECT_EQ(dumps[4]->Get("json")->Get("name")->Value(), "李 小");
}

TEST(DemoScript, WaitsCountGameTime) {
    DemoDriver d;
    d.Play("wait 2.5\n");
    EXPECT_EQ(d.state, State::Finished);
    // The tolerance of 1e-9 admits rounding but not a whole extra frame, which would be about
    // 0.0167 s.
    EXPECT_NEAR(d.runtime->Now(), 2.5, 1e-9);  // 150 frames of 1/60 s, not one more
    // The popup's open tweens take 0.35 s; waiting for what their end shows takes that long.
    DemoDriver p;
    p.Play("tap Demo/ListFrame/Scroll/List/artOfWar/Open\nwait text 視窗已開啟 5\n");
    EXPECT_EQ(p.state, State::Finished) << p.error;
    // A wait can end only on a frame boundary: 0.35 s is 21 frames of 1/60 s, and one more frame
    // is allowed for.
    EXPECT_NEAR(p.runtime->Now(), 0.35, 1.0 / 60 + 1e-9);
}

TEST(DemoScript, FailuresNameTheLineAndWhatDidNotResolve) {
    struct Case {
        const char* script;
        const char* error;
    } cases[] = {
        {"tap Demo/Buttons/Nope", "demo.txt:1: tap Demo/Buttons/Nope: no node 'Nope' under 'Demo/Buttons'"},
        {"\n# a comment\ntap Nope", "demo.txt:3: tap Nope: no node 'Nope' under the root"},
        {"tap Demo/Popup/Window/Close", "demo.txt:1: tap Demo/Popup/Window/Close: the node is hidden"},
        {"tap Demo/Card/Cash", "demo.txt:1: tap Demo/Card/Cash: the node takes no taps"},
        {"tap Demo/ListFrame/Scroll/List/artOfWar/Open\ntap Demo/Buttons/Raise",
         "demo.txt:2: tap Demo/Buttons/Raise: the node is covered by 'Demo/Popup/Mask'"},
        {"type Demo/Card/Cash 100",
         "demo.txt:1: type Demo/Card/Cash 100: the node is a label, not an input field"},
        {"wait visible Demo/Popup 0.5", "demo.txt:1: wait visible Demo/Popup 0.5: still hidden after 0.5 s"},
        {"wait visible Demo/Later 1",
         "demo.txt:1: wait visible Demo/Later 1: no node 'Later' under 'Demo' after 1 s"},
        {"wait text 不存在 1", "demo.txt:1: wait text 不存在 1: no shown node has this text after 1 s"},
        {"dump node Demo/x", "demo.txt:1: dump node Demo/x: no node 'x' under 'Demo'"},
        {"dump record nobody", "demo.txt:1: dump record nobody: no record named 'nobody'"},
        {"screenshot /dev/null/dir/shot.png",
         "demo.txt:1: screenshot /dev/null/dir/shot.png: cannot make the folder /dev/null/dir"},
    };
    for (const auto& c : cases) {
        // A new screen for each case, since one of them leaves the popup open over the buttons.
        DemoDriver d;
        d.Play(c.script);
        EXPECT_EQ(d.state, State::Failed) << c.script;
        // rfind with start 0 can match only at the beginning, so this is a prefix test: the driver
        // may add detail after the expected text.
        EXPECT_EQ(d.error.rfind(c.error, 0), 0u) << c.script << "\n  got: " << d.error;
    }
}

TEST(DemoScript, AScrollBringsARowBelowTheFoldWithinReach) {
    // The list's last row has its button under the frame's bottom edge until the list scrolls.
    DemoDriver clipped;
    // Without the scroll the same tap must fail, which shows that the scroll below is what makes
    // it succeed.
    clipped.Play("tap Demo/ListFrame/Scroll/List/accounting/Open\n");
    EXPECT_EQ(clipped.state, State::Failed);
    DemoDriver d;
    d.Play(
        "scroll Demo/ListFrame/Scroll 100\ntap Demo/ListFrame/Scroll/List/accounting/Open\n"
        "wait visible Demo/Popup 1\ndump node Demo/Popup/Window/Title\n");
    ASSERT_EQ(d.state, State::Finished) << d.error;
    auto dumps = d.Dumps();
    ASSERT_EQ(dumps.size(), 1u);
    EXPECT_EQ(dumps[0]->Get("text")->Value(), "會計基礎");
    DemoDriver nothing;
    nothing.Play("scroll Demo/Buttons/Raise 100\n");
    EXPECT_EQ(nothing.error,
              "demo.txt:1: scroll Demo/Buttons/Raise 100: no scroll view takes the wheel there");
}

TEST(DemoScript, TextSlidOutOfTheCanvasIsNotShown) {
    // As a notice panel ends: still active and opaque, but moved past the canvas's edge.
    DemoDriver d;
    auto& label = d.stage.root().Add<engine::ui::Label>("Gone");
    label.size = {300, 60};
    label.SetText("滑出畫面");
    // The label is 300 wide. From x -400 it ends at -100, wholly left of the canvas; from -200 it
    // ends at 100, so part of it is still on screen and counts as shown.
    for (const auto& [x, shown] : {std::pair{-400.f, false}, std::pair{-200.f, true}}) {
        label.position = {x, 100};
        d.Play("wait text 滑出畫面 0.1\n");
        EXPECT_EQ(d.state == State::Finished, shown) << "at x " << x << ": " << d.error;
    }
}

TEST(DemoScript, ScriptsWithMistakesDoNotRunAndEveryMistakeIsListed) {
    DemoDriver d;
    // Eight lines, seven mistakes: the closing back is valid and gets no entry. Parsing goes on
    // past a bad line, so one run reports them all, in line order.
    auto problems = d.Play(
        "tap\nwait soon\njump Demo\ntype Demo/NameField \"open\nwait visible X later\ndump\nscroll Demo "
        "far\nback\n");
    EXPECT_EQ(problems,
              (std::vector<std::string>{
                  "demo.txt:1: usage: tap PATH",
                  "demo.txt:2: usage: wait SECONDS (a number from 0 to 86400)",
                  "demo.txt:3: unknown command \"jump\"",
                  "demo.txt:4: a quote is not closed",
                  "demo.txt:5: the time limit must be seconds (a number from 0 to 86400), not \"later\"",
                  "demo.txt:6: usage: dump node PATH | dump tree [PATH] | dump record NAME | dump time",
                  "demo.txt:7: usage: scroll PATH PIXELS (a number from -100000 to 100000)",
              }));
}

TEST(DemoScript, DisabledButtonsBackAndFocusReachTheGameAsAPlayerWouldSendThem) {
    struct Case {
        const char* script;
        const char* status;
    } cases[] = {
        {"tap Demo/Buttons/Locked", "狀態：就緒"},  // tapped, and it does nothing
        {"back", "狀態：返回鍵"},
        {"focus lost", "狀態：視窗失去焦點"},
        {"focus lost\nfocus gained", "狀態：視窗重獲焦點"},
        {"type Demo/NameField \"\"\nkey enter", "狀態：名字不可以是空白"},
    };
    for (const auto& c : cases) {
        DemoDriver d;
        // The dump is appended on its own line, so it reads the status text after the case's last
        // step.
        d.Play(std::string(c.script) + "\ndump node Demo/Status\n");
        ASSERT_EQ(d.state, State::Finished) << c.script << ": " << d.error;
        ASSERT_EQ(d.Dumps().size(), 1u);
        EXPECT_EQ(d.Dumps()[0]->Get("text")->Value(), c.status) << c.script;
    }
}

TEST(DemoScript, AScreenshotOfTheDemoIsACanvasSizedPng) {
    DemoDriver d;
    // Into a folder that is not there yet: the step makes it.
    const auto folder =
        std::filesystem::temp_directory_path() / ("tamarind_demo_script_" + std::to_string(::getpid()));
    // The process id keeps parallel runs apart; a folder left by an earlier process with the same
    // id would hide whether the step makes it.
    std::filesystem::remove_all(folder);
    const auto file = folder / "shots" / "demo.png";
    d.Play("screenshot " + file.string() + "\n");
    ASSERT_EQ(d.state, State::Finished) << d.error;
    SDL_Surface* png = IMG_Load(file.c_str());
    ASSERT_TRUE(png);
    EXPECT_EQ(png->w, 720);
    EXPECT_EQ(png->h, 1280);
    SDL_FreeSurface(png);
    std::filesystem::remove_all(folder);
}
