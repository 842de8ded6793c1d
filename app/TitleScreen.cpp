/*
 * Puts the "title" layout under the stage's root and changes its nodes by path. The screen shares
 * ownership of that subtree and takes it off the stage when destroyed.
 */
#include "app/TitleScreen.h"

#include "engine/ui/Label.h"
#include "engine/ui/LayoutLibrary.h"
#include "engine/ui/Stage.h"

namespace Tamarind::App {

using engine::ui::Label;

std::unique_ptr<TitleScreen> TitleScreen::Show(engine::ui::Stage& stage, std::string& error) {
    auto root = engine::ui::LayoutLibrary::Current().Instantiate("title");
    if (!root) {
        error = "the layout \"title\" is not loaded (assets/layouts/title.json)";
        return nullptr;
    }
    auto screen = std::unique_ptr<TitleScreen>(new TitleScreen());
    // Kept before the move below empties `root`; later look-ups start from this pointer.
    screen->root_ = root;
    stage.root().AddChild(std::move(root));
    return screen;
}

TitleScreen::~TitleScreen() {
    // A root already detached has no parent and is left alone.
    if (root_ && root_->parent()) root_->parent()->RemoveChild(root_.get());
}

engine::ui::Node* TitleScreen::Find(const std::string& path) const {
    return root_->Find(path);
}

void TitleScreen::ShowLoading(bool maskVisible, const std::string& progressText) {
    if (auto* mask = Find("Mask")) mask->SetShown(maskVisible);
    // A missing node or one of another type gives null and is skipped.
    if (auto* label = dynamic_cast<Label*>(Find("Mask/Progress"))) label->SetText(progressText);
}

void TitleScreen::ShowReady(const std::string& text) {
    if (auto* mask = Find("Mask")) mask->Hide();
    if (auto* ready = dynamic_cast<Label*>(Find("Ready"))) {
        ready->SetText(text);
        ready->Show();
    }
}

}  // namespace Tamarind::App
