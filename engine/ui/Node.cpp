/*
 * Keeps a tree in which parents own children through shared pointers and children point back with
 * a raw pointer, so both links must change together. Lookups walk down by name or tag, while
 * visibility, opacity and world transforms are worked out on demand by walking up, with nothing
 * cached.
 */
#include "engine/ui/Node.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace engine::ui {

Node::Node(std::string nodeName) : name(std::move(nodeName)) {}

Node::~Node() {
    // A child held elsewhere can outlive this node, so its raw back link must not dangle.
    for (auto& child : children_) child->parent_ = nullptr;
}

bool Node::ActiveInHierarchy() const {
    for (const Node* n = this; n; n = n->parent_)
        if (!n->shown_) return false;
    return true;
}

float Node::EffectiveOpacity() const {
    float o = 1;
    // Clamping at each level stops one node making up for another: 2 and 0.5 give 0.5, not 1.
    for (const Node* n = this; n; n = n->parent_) o *= std::clamp(n->opacity, 0.f, 1.f);
    return o;
}

bool Node::VisibleInHierarchy() const {
    return ActiveInHierarchy() && EffectiveOpacity() > 0;
}

void Node::Attach(std::shared_ptr<Node> child, size_t index) {
    if (!child || child.get() == this || child->IsAncestorOf(this)) return;  // no cycles
    // Detaching first keeps a node in one list only. If it was already a child here the list
    // shrinks, so an index of 3 taken from three children is cut to 2 below.
    child->RemoveFromParent();
    child->parent_ = this;
    children_.insert(children_.begin() + static_cast<std::ptrdiff_t>(std::min(index, children_.size())),
                     std::move(child));
}

std::shared_ptr<Node> Node::RemoveChild(const Node* child) {
    auto it =
        std::find_if(children_.begin(), children_.end(), [&](const auto& c) { return c.get() == child; });
    if (it == children_.end()) return nullptr;
    // The local pointer keeps the node alive past the erase, so its back link can still be
    // written.
    auto removed = std::move(*it);
    children_.erase(it);
    removed->parent_ = nullptr;
    return removed;
}

void Node::RemoveFromParent() {
    // The returned pointer is dropped, so if the parent held the last reference this node is
    // destroyed here; touch no member afterwards.
    if (parent_) parent_->RemoveChild(this);
}

void Node::ClearChildren() {
    auto old = std::move(children_);
    children_.clear();
    for (auto& child : old) child->parent_ = nullptr;
}

Node& Node::Root() {
    Node* n = this;
    while (n->parent_) n = n->parent_;
    return *n;
}

const Node& Node::Root() const {
    return const_cast<Node*>(this)->Root();
}

bool Node::IsAncestorOf(const Node* other) const {
    // Starts at the parent, so a node is not its own ancestor; Attach tests for that case
    // separately.
    for (const Node* n = other ? other->parent_ : nullptr; n; n = n->parent_)
        if (n == this) return true;
    return false;
}

Node* Node::Child(std::string_view childName) const {
    for (const auto& child : children_)
        if (child->name == childName) return child.get();
    return nullptr;
}

Node* Node::Find(std::string_view path, std::string* failedAt) const {
    const Node* current = this;
    while (!path.empty()) {
        const size_t slash = path.find('/');
        const std::string_view segment = path.substr(0, slash);
        // Without a further slash the path becomes empty and the loop ends: "Game/Ok" gives
        // "Game", then "Ok".
        path = slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
        if (segment.empty()) continue;  // tolerate "a//b" and a leading or trailing "/"
        current = current->Child(segment);
        if (!current) {
            if (failedAt) *failedAt = std::string(segment);
            return nullptr;
        }
    }
    return const_cast<Node*>(current);
}

Node* Node::FindByTag(std::string_view wanted) const {
    if (tag == wanted) return const_cast<Node*>(this);
    for (const auto& child : children_)
        if (Node* found = child->FindByTag(wanted)) return found;
    return nullptr;
}

std::string Node::Path() const {
    std::vector<const Node*> chain;
    // Stops below the root, matching Find, which takes names relative to the node it is called on.
    for (const Node* n = this; n && n->parent_; n = n->parent_) chain.push_back(n);
    std::string path;
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        if (!path.empty()) path += '/';
        path += (*it)->name;
    }
    return path;
}

void Node::AttachComponent(std::shared_ptr<Component> component) {
    if (!component) return;
    component->node_ = this;
    components_.push_back(std::move(component));
}

Tween& Node::AddTween(Tween::Kind kind) {
    // Each tween has its own allocation, so returned references stay valid when the vector grows.
    tweens_.push_back(std::make_unique<Tween>(*this, kind));
    return *tweens_.back();
}

Tween* Node::FindTween(std::string_view tweenName) const {
    for (const auto& t : tweens_)
        if (t->name == tweenName) return t.get();
    return nullptr;
}

std::vector<Tween*> Node::Tweens() const {
    std::vector<Tween*> out;
    for (const auto& t : tweens_) out.push_back(t.get());
    return out;
}

std::vector<Tween*> Node::TweensInTree() const {
    std::vector<Tween*> out = Tweens();
    for (const auto& child : children_) {
        auto more = child->TweensInTree();
        out.insert(out.end(), more.begin(), more.end());
    }
    return out;
}

Vec2 Node::ResolvedSize() const {
    // Climbs through stretching ancestors; a stretching root falls back to its own size.
    if (stretch && parent_) return parent_->ResolvedSize();
    return size;
}

Rect Node::LocalRect() const {
    const Vec2 s = ResolvedSize();
    // A 200 by 100 node with pivot 0.5, 0.5 gives {-100, -50, 200, 100}.
    return {-pivot.x * s.x, -pivot.y * s.y, s.x, s.y};
}

Transform2D Node::LocalTransform() const {
    Vec2 origin = position;
    if (parent_) {
        const Rect pr = parent_->LocalRect();
        // The parent's rectangle starts at minus its pivot offset: at width 200 and pivot.x 0.5,
        // anchor.x 1 lands on -100 + 200 = 100, its right edge.
        origin = origin + Vec2{pr.x + anchor.x * pr.w, pr.y + anchor.y * pr.h} + parent_->ChildOffset();
    }
    // A spin of 60 degrees halves the width; 180 gives -1, a mirror image.
    const float squeeze = static_cast<float>(std::cos(spin * std::numbers::pi / 180.0));
    return Transform2D::Translate(origin) * Transform2D::Rotate(rotation) *
           Transform2D::Scale({scale.x * squeeze, scale.y});
}

Transform2D Node::WorldTransform() const {
    Transform2D world = LocalTransform();
    // Ancestors multiply on the left, so a point passes through the nearest node's transform
    // first.
    for (const Node* n = parent_; n; n = n->parent_) world = n->LocalTransform() * world;
    return world;
}

Rect Node::WorldBounds() const {
    const Transform2D world = WorldTransform();
    const Rect r = LocalRect();
    // Under rotation or mirroring any corner may be the outermost, so all four are compared.
    const Vec2 corners[4] = {world.Apply({r.x, r.y}), world.Apply({r.Right(), r.y}),
                             world.Apply({r.x, r.Bottom()}), world.Apply({r.Right(), r.Bottom()})};
    float l = corners[0].x, t = corners[0].y, rr = l, b = t;
    for (const Vec2& c : corners) {
        l = std::min(l, c.x), t = std::min(t, c.y), rr = std::max(rr, c.x), b = std::max(b, c.y);
    }
    return {l, t, rr - l, b - t};
}

}  // namespace engine::ui
