/*
 * Checks a component that turns its node with game time, and the helper that finds the game
 * controller by tag and runs optional callbacks.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "BindingFixture.h"
#include "game/Helper/LabelHelper.h"
#include "game/Helper/Rotate.h"

using Tamarind::Helper::Helper;

TEST(Rotate, TurnsAboutTheVerticalAxisAtAHundredDegreesPerSecondOfGameTime) {
    struct Case {
        float startSpin;
        double seconds;
        // Start plus 100 × seconds, folded into one turn: 30 + 50 = 80, and 10 + 360 = 370 comes
        // back to 10.
        float spin;
    } cases[] = {
        {0, 0.25, 25}, {30, 0.5, 80}, {0, 1.5, 150}, {10, 3.6, 10}};  // a whole turn comes back round
    for (const auto& c : cases) {
        BindingScene scene;
        auto& coin = scene.stage.root().Add<engine::ui::Node>("Coin");
        coin.spin = c.startSpin;
        coin.AddComponent<Tamarind::Helper::Rotate>();
        scene.runtime->RunFrame(0);  // the component starts: it remembers the orientation
        scene.runtime->Advance(c.seconds);
        EXPECT_NEAR(std::fmod(coin.spin, 360.f), c.spin, 1e-3) << c.seconds;
    }
}

TEST(Helper, FindsTheControllerByItsTagAndInitKeepsOneAlreadySet) {
    BindingScene scene;
    auto& view = scene.stage.root().Add<engine::ui::Node>("View");
    auto& helper = view.AddComponent<Helper>();
    helper.Start();
    EXPECT_EQ(helper.gameController, &scene.controller);

    // Belongs to no node, so a lookup could not find it; if it is still set after Init, Init did
    // not search.
    ControllerStub other;
    helper.gameController = &other;
    helper.Init();
    EXPECT_EQ(helper.gameController, &other);
    helper.gameController = nullptr;
    helper.Init();
    EXPECT_EQ(helper.gameController, &scene.controller);

    scene.controllerNode.tag.clear();  // no tagged object: nothing, and no failure
    // Start searches again even with a controller set, so the old pointer is replaced by null.
    // Init would have kept it.
    helper.Start();
    EXPECT_EQ(helper.gameController, nullptr);

    int ran = 0;
    Helper::ExecuteCallback([&] { ++ran; });
    // An empty callback is skipped, so the count stays at 1.
    Helper::ExecuteCallback(nullptr);
    EXPECT_EQ(ran, 1);
}
