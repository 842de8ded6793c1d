// The game screen's layout played through the stage: taps reach the day
// cycle's buttons and are blocked while an action runs, and the office, home,
// field and incident screens are drawn headless to PNG. With
// TAMARIND_DAY_SCREENSHOTS=DIR the pictures are kept there (docs/ uses them).
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "day_cycle/DayTestSupport.h"
#include "engine/render/Canvas.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutLibrary.h"
#include "engine/ui/Stage.h"
#include "game/Helper/LayoutComponents.h"

namespace daytest {
namespace {

class DayScreensTest : public DayTest {
protected:
    void SetUp() override {
        DayTest::SetUp();
        Tamarind::Helper::LayoutComponents::Register(layouts.components());
        layouts.LoadDirectory(engine::Resources::AssetsRoot() / "layouts");
        auto screen = layouts.Instantiate("game");
        ASSERT_TRUE(screen) << "no game layout";
        game = screen.get();
        stage = std::make_unique<engine::ui::Stage>();
        stage->root().AddChild(screen);
        stage->AttachTo(*runtime);
        controller->AttachScreen(*game);
    }
    void TearDown() override {
        controller.reset();
        stage.reset();
        DayTest::TearDown();
    }

    // Taps the middle of a node through the stage's hit test; answers what the tap reached.
    engine::ui::Node* Tap(const std::string& path) {
        engine::ui::Node* node = game->Find(path);
        EXPECT_TRUE(node) << path;
        if (!node) return nullptr;
        const auto box = node->WorldBounds();
        return stage->Tap({box.x + box.w / 2, box.y + box.h / 2});
    }

    void Shot(const char* name) {
        const char* keep = std::getenv("TAMARIND_DAY_SCREENSHOTS");
        const std::filesystem::path dir = keep ? keep : std::filesystem::temp_directory_path().string();
        const auto file =
            dir / (std::string("day-") + name + (keep ? "" : "-" + std::to_string(getpid())) + ".png");
        std::string error;
        auto canvas = engine::render::Canvas::Offscreen(stage->canvasSize(),
                                                        engine::render::Canvas::DefaultAssets(), error);
        ASSERT_TRUE(canvas) << error;
        canvas->Render(*stage);
        ASSERT_TRUE(canvas->SavePng(file, error)) << error;
        if (!keep) std::filesystem::remove(file);
    }

    engine::ui::LayoutLibrary layouts;
    std::unique_ptr<engine::ui::Stage> stage;
    engine::ui::Node* game = nullptr;
};

TEST_F(DayScreensTest, AnOfficeDayPlayedByTaps) {
    StartCareer(6, [](Player& p) {
        p.SetWorkExistence(95);
        p.SetHealth(p.healthMax() * 3 / 4);
    });
    WaitFor(Waiting::Action);
    EXPECT_EQ(game->FindAs<engine::ui::Label>("TopBar/Cash")->text(), std::to_string(player->cash()));
    EXPECT_TRUE(game->Find("Locations/Office")->VisibleInHierarchy());
    EXPECT_FALSE(game->Find("Locations/Home")->VisibleInHierarchy());
    EXPECT_EQ(game->FindAs<engine::ui::Label>("TopBar/Location")->text(), "公司");
    EXPECT_EQ(game->FindAs<engine::ui::Label>("TopBar/Day")->text(), GameController::GetDayLabel(*player));
    Shot("office");

    Tap("Locations/Office/ActionPanel/Hea");
    EXPECT_EQ(player->lastAction(), 11);
    // While the action's notice shows, the masks take every tap.
    EXPECT_NE(Tap("Locations/Office/ActionPanel/Practice"),
              game->Find("Locations/Office/ActionPanel/Practice"));
    EXPECT_EQ(player->daysLazy(), 1);
    WaitFor(Waiting::Trigger);
    EXPECT_EQ(Tap("Trigger/FrameObject"), game->Find("Trigger/FrameObject"));
    WaitFor(Waiting::Option);
    runtime->FastForward(1);  // the rows' slide-in and the popup's fade
    EXPECT_TRUE(game->Find("Popup/Window/Incident/Options/Option1")->VisibleInHierarchy());
    Shot("incident");
    auto* reached = Tap("Popup/Window/Incident/Options/Option1");
    ASSERT_TRUE(reached);
    EXPECT_EQ(reached->Path(), "Game/Popup/Window/Incident/Options/Option1");
    WaitFor(Waiting::Result);
    runtime->FastForward(0.5);  // the result pane's fade
    Shot("result");
    EXPECT_EQ(Tap("Popup/Window/Incident/Result/Confirm"),
              game->Find("Popup/Window/Incident/Result/Confirm"));
    WaitFor(Waiting::Action);
    EXPECT_EQ(player->day(), 7);
}

TEST_F(DayScreensTest, HomeAndTheFieldMap) {
    StartCareer(4, [](Player& p) {
        p.SetExposure(60);
        p.SetHealth(p.healthMax());
    });
    WaitFor(Waiting::Action);
    EXPECT_TRUE(game->Find("Locations/Home")->VisibleInHierarchy());
    EXPECT_EQ(game->FindAs<engine::ui::Label>("TopBar/Location")->text(), "家中");
    Shot("home");
    Tap("Locations/Home/ActionPanel/Field");
    WaitFor(Waiting::Action);
    EXPECT_TRUE(game->Find("Locations/Field")->VisibleInHierarchy());
    EXPECT_EQ(Tap("Locations/Field/Map/d01"), game->Find("Locations/Field/Map/d01"));
    EXPECT_EQ(game->FindAs<engine::ui::Label>("Locations/Field/Info/Percent") ? 1 : 0, 0);
    EXPECT_EQ(game->FindAs<engine::ui::Label>("Locations/Field/Info/Progress/Percent")->text(), "66%");
    EXPECT_TRUE(game->Find("Locations/Field/Info/Explore")->VisibleInHierarchy());
    // The buttons draw no square of their own behind the round district pictures; a district
    // above the player's exposure is greyed on its picture, where the grey can be seen.
    for (const char* id : {"d01", "d02"}) {
        auto* button = game->FindAs<engine::ui::Button>(std::string("Locations/Field/Map/") + id);
        ASSERT_TRUE(button) << id;
        EXPECT_EQ(button->color.a, 0) << id;
        const bool locked = std::string(id) == "d02";  // needs exposure 100, the player has 60
        EXPECT_EQ(button->Find("Image")->tint.r, locked ? 0.4f : 1.0f) << id;
    }
    Shot("field");
}

}  // namespace
}  // namespace daytest

namespace daytest {
namespace {

TEST_F(DayScreensTest, TheMessageBoxHidesItselfAfterEachShowing) {
    engine::ui::Node* box = game->Find("MessageBox");
    ASSERT_TRUE(box);
    for (int showing = 0; showing < 2; ++showing) {
        box->Show();
        runtime->Advance(2.9);
        EXPECT_TRUE(box->shown());
        runtime->Advance(0.2);
        EXPECT_FALSE(box->shown()) << "showing " << showing;
    }
}

}  // namespace
}  // namespace daytest
