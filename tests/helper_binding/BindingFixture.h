#pragma once

#include <memory>
#include <string>

#include "engine/json/JsonParser.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/LayoutLibrary.h"
#include "engine/ui/Stage.h"
#include "game/Data/Player.h"
#include "game/Helper/Helper.h"
#include "game/Helper/LayoutComponents.h"
#include "game/Helper/PlayerSource.h"

// Stands in for the day-cycle controller on the scene object tagged "GameController".
class ControllerStub : public engine::ui::Component, public Tamarind::Helper::PlayerSource {
public:
    std::shared_ptr<Tamarind::Data::Player> player;
    std::shared_ptr<Tamarind::Data::Player> CurrentPlayer() const override { return player; }
};

inline std::shared_ptr<Tamarind::Data::Model> Record(const char* json) {
    return std::make_shared<Tamarind::Data::Model>(engine::json::Parse(json));
}

// A stage on a hand-stepped runtime, the view components registered for layouts.
struct BindingScene {
    std::shared_ptr<engine::Runtime> runtime = std::make_shared<engine::Runtime>();
    engine::ui::Stage stage;
    engine::ui::LayoutLibrary layouts;
    engine::ui::Node& controllerNode = stage.root().Add<engine::ui::Node>("Game");
    ControllerStub& controller = controllerNode.AddComponent<ControllerStub>();

    BindingScene() {
        stage.AttachTo(*runtime);
        controllerNode.tag = Tamarind::Helper::Helper::kGameControllerTag;
        controller.player =
            std::make_shared<Tamarind::Data::Player>(engine::json::Parse(R"({"name":"阿強","cash":"100"})"));
        Tamarind::Helper::LayoutComponents::Register(layouts.components());
    }

    // Builds a layout under the controller's node; fails the test on any layout problem.
    engine::ui::Node& Show(const char* layout) {
        EXPECT_TRUE(layouts.LoadText("screen", layout, "screen.json"));
        for (const auto& e : layouts.errors()) ADD_FAILURE() << e.ToString();
        return controllerNode.AddChild(layouts.Instantiate("screen"));
    }
};
