#pragma once

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Component.h"
#include "game/Data/Player.h"
#include "game/Helper/PlayerSource.h"

namespace engine {
class Runtime;
}

namespace engine::ui {
class Label;
class Node;
class Stage;
}  // namespace engine::ui

namespace Tamarind::App {

// The toolkit's demonstration screen (--demo): the "demo" layout with every
// widget and tween kind. Its root is tagged "GameController" and answers a
// small player as the current player, so the name and cash labels bind the
// way the game's do; the bars and their numbers bind a record set by this
// owner ("vitals"), the other kind of source.
class DemoScreen : public engine::ui::Component, public Helper::PlayerSource {
public:
    // Puts the demo on the stage; nothing (with `error`) when the layout is missing.
    static std::shared_ptr<DemoScreen> Show(engine::ui::Stage& stage, std::string& error);
    ~DemoScreen() override;

    std::shared_ptr<Data::Player> CurrentPlayer() const override { return player_; }
    std::shared_ptr<Data::Model> vitals() const { return vitals_; }
    void Start() override;

    // The demo's list records, as a JSON array.
    static const char* ItemsJson();

private:
    void Wire();
    void Say(const std::string& text);
    void AddCash(int amount);
    void ChangeHealth(int amount);
    void Rename(const std::string& name);
    void OpenPopup(const std::string& title, const std::string& text);
    void ClosePopup();
    void ToggleAnimation();
    void RefreshBars();
    void FillList();

    engine::ui::Stage* stage_ = nullptr;
    std::weak_ptr<engine::Runtime> runtime_;  // where the popup's waits are scheduled
    std::shared_ptr<Data::Player> player_;
    std::shared_ptr<Data::Model> vitals_;
    uint64_t backConnection_ = 0;
    uint64_t focusConnection_ = 0;
    bool animated_ = false;
};

}  // namespace Tamarind::App
