/*
 * Walks the node tree from the root to step, draw and hit test it, and turns pointer, wheel and
 * text events into calls on the node they concern. Drawing goes parent first and children in
 * order, while hit testing goes the other way round, so what is drawn last is hit first. A press
 * remembers its node from PointerDown to PointerUp and becomes either a drag that scrolls or a
 * tap. The pressed and the focused node are held weakly, so a node that has gone reads as none.
 */
#include "engine/ui/Stage.h"

#include <cmath>

#include "engine/runtime/Runtime.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Painter.h"
#include "engine/ui/ScrollView.h"

namespace engine::ui {

namespace {
constexpr float kDragThreshold = 12;  // canvas pixels a press may wander and still be a tap

struct Visit {
    std::shared_ptr<Node> node;
    bool active;
};
// The list shares ownership of its nodes, so callbacks run later in the frame can change the tree
// without upsetting the walk. Hidden nodes are listed too, since their tweens still advance.
void Collect(const std::shared_ptr<Node>& node, bool active, std::vector<Visit>& out) {
    active = active && node->shown();
    out.push_back({node, active});
    for (const auto& child : node->children()) Collect(child, active, out);
}

// The visibility, opacity and clip rules match those of DrawTree, so a node that is not drawn is
// not hit; the two must change together.
Node* Hit(const Node& node, const Transform2D& parentWorld, float opacity, const Rect& clip, Vec2 point) {
    if (!node.shown()) return nullptr;
    opacity *= std::fmin(std::fmax(node.opacity, 0.f), 1.f);
    if (opacity <= 0) return nullptr;
    const Transform2D world = parentWorld * node.LocalTransform();
    Rect childClip = clip;
    // A node's own clip limits its children only; the node itself is tested against the clip it
    // was given.
    if (auto own = node.ChildClip()) childClip = childClip.Intersect(*own);
    const auto& children = node.children();
    for (auto it = children.rbegin(); it != children.rend(); ++it)
        if (Node* found = Hit(**it, world, opacity, childClip, point)) return found;
    if (!node.CatchesInput() || !clip.Contains(point)) return nullptr;
    // The point is taken back into the node's own coordinates, so the test stays exact for a
    // rotated node.
    const auto inverse = world.Inverse();
    if (!inverse) return nullptr;
    return node.LocalRect().Contains(inverse->Apply(point)) ? const_cast<Node*>(&node) : nullptr;
}

void DrawTree(const Node& node, Painter& painter, const Transform2D& parentWorld, float opacity) {
    if (!node.shown()) return;
    opacity *= std::fmin(std::fmax(node.opacity, 0.f), 1.f);
    if (opacity <= 0) return;
    const Transform2D world = parentWorld * node.LocalTransform();
    node.Draw(painter, world, opacity);
    const auto clip = node.ChildClip();
    if (clip) painter.PushClip(*clip);
    for (const auto& child : node.children()) DrawTree(*child, painter, world, opacity);
    if (clip) painter.PopClip();
}
}  // namespace

Stage::Stage(Vec2 canvasSize) : root_(std::make_shared<Node>()) {
    root_->size = canvasSize;
}

Stage::~Stage() {
    if (runtime_) runtime_->StopAll(this);
}

void Stage::AttachTo(Runtime& runtime) {
    if (runtime_) runtime_->StopAll(this);
    runtime_ = &runtime;
    // The clock starts here, so the first step covers only the time since attaching.
    lastTime_ = runtime.Now();
    // Tweens step before the frame's timed calls, so a flow that waits a
    // group's longest time finds every tween ended rather than one frame short.
    runtime.OnAnimate(this, [this](double) {
        const double now = runtime_->Now();
        Update(now - lastTime_);
        lastTime_ = now;
    });
}

void Stage::Update(double dt) {
    std::vector<Visit> visits;
    Collect(root_, true, visits);
    for (const auto& visit : visits)
        for (Tween* tween : visit.node->Tweens()) tween->Advance(dt);
    // A node runs its components only if it was active when the frame began and still is; one that
    // a tween callback shows in this frame waits for the next.
    for (const auto& visit : visits) {
        // A callback earlier in this frame may have hidden or removed the node.
        if (!visit.active || &visit.node->Root() != root_.get() || !visit.node->ActiveInHierarchy()) continue;
        const auto components = visit.node->components();
        for (const auto& component : components) {
            component->EnsureStarted();
            component->Update(dt);
        }
    }
}

void Stage::Draw(Painter& painter) const {
    DrawTree(*root_, painter, {}, 1);
}

Node* Stage::HitTest(Vec2 point) const {
    const Rect canvas{0, 0, root_->size.x, root_->size.y};
    return Hit(*root_, {}, 1, canvas, point);
}

Node* Stage::Tap(Vec2 point) {
    Node* target = HitTest(point);
    InputField* field = dynamic_cast<InputField*>(target);
    if (!field) Focus(nullptr);  // a tap elsewhere ends text entry
    if (target) {
        // Keep the node alive through its own handler (which may rebuild the screen).
        auto keep = target->shared_from_this();
        target->OnTap(*this);
    }
    return target;
}

void Stage::PointerDown(Vec2 point) {
    Node* target = HitTest(point);
    press_ = {};
    if (target) press_.target = target->weak_from_this();
    press_.start = press_.last = point;
    pressing_ = true;
}

void Stage::PointerMove(Vec2 point) {
    if (!pressing_) return;
    const Vec2 moved = point - press_.start;
    // Measured from the start of the press and never taken back, so returning to the start does
    // not turn a drag into a tap.
    if (!press_.dragging && std::hypot(moved.x, moved.y) > kDragThreshold) press_.dragging = true;
    if (press_.dragging) {
        for (Node* n = press_.target.lock().get(); n; n = n->parent())
            if (auto* scroll = dynamic_cast<ScrollView*>(n)) {
                // last also moves before the drag begins, so the content does not jump by the
                // threshold: from 100 to 108 to 114 only the second move scrolls, and the step is
                // -6.
                const Vec2 step = press_.last - point;
                scroll->ScrollBy(step);
                break;
            }
    }
    press_.last = point;
}

void Stage::PointerUp(Vec2 point) {
    if (!pressing_) return;
    pressing_ = false;
    auto target = press_.target.lock();
    // A press is a tap when it did not drag and ends on the node it began on.
    if (!press_.dragging && target && HitTest(point) == target.get()) {
        Tap(point);
    } else if (!press_.dragging && !target) {
        Focus(nullptr);
    }
}

void Stage::Wheel(Vec2 point, float dy) {
    // Only the nearest scroll view around the point moves, even when it already stands at its
    // limit.
    for (Node* n = HitTest(point); n; n = n->parent())
        if (auto* scroll = dynamic_cast<ScrollView*>(n)) {
            scroll->ScrollBy({0, dy});
            return;
        }
}

void Stage::SetAppFocus(bool focused) {
    if (focused == appFocused_) return;
    appFocused_ = focused;
    onAppFocus.Emit(focused);
}

void Stage::Focus(InputField* field) {
    auto previous = focused_.lock();
    auto* current = dynamic_cast<InputField*>(previous.get());
    // A field that holds the focus but was hidden or taken off the stage is focused anew, since
    // focusedField no longer answers it.
    if (current == field && (!field || focusedField() == field)) return;
    if (current) current->SetFocused(false);
    focused_.reset();
    if (field) {
        field->SetFocused(true);
        focused_ = field->weak_from_this();
    }
    if (onTextInputWanted) onTextInputWanted(field != nullptr, field ? field->WorldBounds() : Rect{});
}

InputField* Stage::focusedField() const {
    auto node = focused_.lock();
    auto* field = dynamic_cast<InputField*>(node.get());
    // A field taken off the stage or hidden no longer takes text.
    if (!field || &field->Root() != root_.get() || !field->ActiveInHierarchy()) return nullptr;
    return field;
}

void Stage::TextInput(std::string_view utf8) {
    if (InputField* field = focusedField()) {
        // The text being composed is cleared first, so that the committed text takes its place.
        field->SetComposition({});
        field->Insert(utf8);
    }
}

void Stage::TextEditing(std::string_view composition) {
    if (InputField* field = focusedField()) field->SetComposition(composition);
}

void Stage::KeyBackspace() {
    if (InputField* field = focusedField()) field->Backspace();
}

void Stage::KeySubmit() {
    if (InputField* field = focusedField()) field->Submit();
}

}  // namespace engine::ui
