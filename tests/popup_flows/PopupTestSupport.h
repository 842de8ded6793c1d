// The day-cycle set-up of tests/day_cycle with the popups' own content
// (tests/fixtures/popups), the shipped layouts on a stage, the game screen
// attached (so every popup is registered in the slot) and scripted ads.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>

#include "day_cycle/DayTestSupport.h"
#include "engine/render/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutLibrary.h"
#include "engine/ui/Stage.h"
#include "game/Helper/ADManager.h"
#include "game/Helper/DayPopups.h"
#include "game/Helper/LayoutComponents.h"
#include "game/Helper/ScriptedAdProvider.h"

namespace popuptest {

using daytest::Locations;
using daytest::Waiting;
using Tamarind::Controller::GameController;
using Tamarind::Data::Player;

class PopupTest : public daytest::DayTest {
protected:
    void SetUp() override {
        DayTest::SetUp();
        engine::Resources::SetCurrent(
            shippedContent ? nullptr : std::make_shared<engine::Resources>(TAMARIND_TEST_DATA "/popups"));
        GameController::BuildCollections();
        GameController::config = std::make_shared<Tamarind::Data::Config>("config");
        library = std::make_shared<engine::ui::LayoutLibrary>();
        Tamarind::Helper::LayoutComponents::Register(library->components());
        library->LoadDirectory(engine::Resources::AssetsRoot() / "layouts");
        ASSERT_TRUE(library->errors().empty()) << library->errors().front().ToString();
        engine::ui::LayoutLibrary::SetCurrent(library);
        auto screen = library->Instantiate("game");
        ASSERT_TRUE(screen);
        game = screen.get();
        stage = std::make_unique<engine::ui::Stage>();
        stage->root().AddChild(screen);
        stage->AttachTo(*runtime);
        controller->AttachScreen(*game);
        popups = controller->popups();
        ASSERT_TRUE(popups);
        ads = std::make_shared<Tamarind::Helper::ScriptedAdProvider>();
        popups->ads().SetProvider(ads);
    }
    void TearDown() override {
        controller.reset();
        stage.reset();
        engine::ui::LayoutLibrary::SetCurrent(nullptr);
        GameController::hostOverride.clear();
        DayTest::TearDown();
    }

    // Starts a career on `day` and plays until it waits for an action.
    template <typename Edit>
    void Begin(int day, Edit edit) {
        StartCareer(day, edit);
        WaitFor(Waiting::Action);
        shown.clear();
    }

    // Opens a registered popup through its opener and waits until it shows.
    void Open(const std::function<void()>& opener, const std::string& view) {
        opener();
        ASSERT_TRUE(runtime->FastForwardUntil([&] { return Visible(view); }, 5)) << view << " did not open";
    }
    bool Visible(const std::string& path) const {
        const engine::ui::Node* node = game->Find(path);
        return node && node->VisibleInHierarchy();
    }
    std::string Text(const std::string& path) const {
        const auto* label = game->FindAs<engine::ui::Label>(path);
        return label ? label->text() : "<no label " + path + ">";
    }
    // Taps through the stage's hit test, as a finger does.
    void Tap(const std::string& path) {
        engine::ui::Node* node = game->Find(path);
        ASSERT_TRUE(node) << path;
        const auto box = node->WorldBounds();
        stage->Tap({box.x + box.w / 2, box.y + box.h / 2});
    }
    void Settle(double seconds = 1) {
        runtime->FastForwardUntil([] { return false; }, seconds);
    }

    // With TAMARIND_POPUP_SCREENSHOTS=DIR the picture is kept there as NAME.png.
    void Shot(const std::string& name) {
        const char* keep = std::getenv("TAMARIND_POPUP_SCREENSHOTS");
        if (!keep) return;
        Settle(0.5);  // the fades end
        std::string error;
        auto canvas = engine::render::Canvas::Offscreen(stage->canvasSize(),
                                                        engine::render::Canvas::DefaultAssets(), error);
        ASSERT_TRUE(canvas) << error;
        canvas->Render(*stage);
        ASSERT_TRUE(canvas->SavePng(std::filesystem::path(keep) / (name + ".png"), error)) << error;
    }

    // The content the game ships with, in place of the small fixture.
    bool shippedContent = false;
    std::shared_ptr<engine::ui::LayoutLibrary> library;
    std::unique_ptr<engine::ui::Stage> stage;
    engine::ui::Node* game = nullptr;
    Tamarind::Helper::DayPopups* popups = nullptr;
    std::shared_ptr<Tamarind::Helper::ScriptedAdProvider> ads;
};

}  // namespace popuptest
