#pragma once

#include <memory>
#include <string>

namespace engine::ui {
class Node;
class Stage;
}  // namespace engine::ui

namespace Tamarind::App {

// The first screen: the game's name over the loading mask and its progress
// text while the content loads, then what was loaded. The menu screens take
// over from it.
class TitleScreen {
public:
    // Puts the "title" layout on the stage; nothing (with `error`) when it is missing.
    static std::unique_ptr<TitleScreen> Show(engine::ui::Stage& stage, std::string& error);
    ~TitleScreen();

    void ShowLoading(bool maskVisible, const std::string& progressText);
    void ShowReady(const std::string& text);

private:
    engine::ui::Node* Find(const std::string& path) const;
    std::shared_ptr<engine::ui::Node> root_;
};

}  // namespace Tamarind::App
