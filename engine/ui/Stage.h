#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "engine/ui/Node.h"
#include "engine/ui/Signal.h"

namespace engine {
class Runtime;
}

namespace engine::ui {

class InputField;
class Painter;

// The scene: one root node the size of the portrait canvas, the frame update
// of its tweens and components, and the input that reaches it (taps, the back
// key, window focus, text entry). The platform turns its events into these
// calls in canvas coordinates; the automation driver makes the same calls.
class Stage {
public:
    static constexpr Vec2 kCanvas{720, 1280};

    explicit Stage(Vec2 canvasSize = kCanvas);
    ~Stage();
    Stage(const Stage&) = delete;
    Stage& operator=(const Stage&) = delete;

    Node& root() { return *root_; }
    const Node& root() const { return *root_; }
    Vec2 canvasSize() const { return root_->size; }

    // Runs Update every frame of the runtime (game time), until this stage goes,
    // ahead of the frame's other timed calls. The runtime must outlive the stage.
    void AttachTo(Runtime& runtime);
    // One frame of game time: every tween advances (shown or not, so a flow
    // that waits a tween's time finds its end state), then the components of
    // active nodes start and update.
    void Update(double dt);
    void Draw(Painter& painter) const;

    // --- pointer input, canvas coordinates ---
    // The topmost node under the point that takes taps: shown, not faded out,
    // inside its clips. A disabled button is still hit (and ignores the tap).
    Node* HitTest(Vec2 point) const;
    // Answers the node the tap reached (nothing when none).
    Node* Tap(Vec2 point);
    void PointerDown(Vec2 point);
    void PointerMove(Vec2 point);
    void PointerUp(Vec2 point);
    void Wheel(Vec2 point, float dy);

    // --- keys, focus, text ---
    void Back() { onBack.Emit(); }
    void SetAppFocus(bool focused);
    bool appFocused() const { return appFocused_; }
    void Focus(InputField* field);
    InputField* focusedField() const;
    void TextInput(std::string_view utf8);
    void TextEditing(std::string_view composition);
    void KeyBackspace();
    void KeySubmit();

    Signal<> onBack;
    Signal<bool> onAppFocus;
    Signal<const std::string&> onButtonSound;
    // The platform starts text input (true, with the field's canvas rectangle) or stops it.
    std::function<void(bool wanted, Rect area)> onTextInputWanted;

private:
    std::shared_ptr<Node> root_;
    std::weak_ptr<Node> focused_;
    bool appFocused_ = true;
    Runtime* runtime_ = nullptr;
    double lastTime_ = 0;

    struct Press {
        std::weak_ptr<Node> target;
        Vec2 start, last;
        bool dragging = false;
    } press_;
    bool pressing_ = false;
};

}  // namespace engine::ui
