#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "engine/ui/Color.h"
#include "engine/ui/Component.h"
#include "engine/ui/Rect.h"
#include "engine/ui/Transform2D.h"
#include "engine/ui/Tween.h"
#include "engine/ui/Vec2.h"

namespace engine::ui {

class Painter;
class Stage;

// A node of the retained scene graph. Every screen is a tree of nodes, each
// addressable by the path of names from the root ("Game/Popup/Ok").
//
// Geometry: a node's `position` is measured from the `anchor` point of its
// parent's rectangle (fractions: 0,0 top-left ... 1,1 bottom-right) to its own
// `pivot` point; rotation and scale turn about the pivot. `spin` turns the node
// about its vertical axis (it shows as a horizontal squeeze and mirror).
//
// Children draw after (over) their parent, later siblings over earlier ones.
class Node : public std::enable_shared_from_this<Node> {
public:
    explicit Node(std::string name = {});
    virtual ~Node();
    Node(const Node&) = delete;
    Node& operator=(const Node&) = delete;

    std::string name;
    std::string tag;

    Vec2 position;
    Vec2 size;
    Vec2 anchor{0, 0};
    Vec2 pivot{0, 0};
    bool stretch = false;  // takes the parent's size (position and anchor still apply)
    float rotation = 0;    // degrees, clockwise
    float spin = 0;        // degrees about the vertical axis
    Vec2 scale{1, 1};
    float opacity = 1;  // multiplies down the tree
    Color tint;         // multiplies this node's own colours
    bool blocksInput = false;

    // --- visibility ---
    bool shown() const { return shown_; }
    void Show() { shown_ = true; }
    void Hide() { shown_ = false; }
    void SetShown(bool shown) { shown_ = shown; }
    // Shown, and so is every ancestor.
    bool ActiveInHierarchy() const;
    // Active and not faded out: what the player can see.
    bool VisibleInHierarchy() const;
    float EffectiveOpacity() const;

    // --- tree ---
    Node* parent() const { return parent_; }
    const std::vector<std::shared_ptr<Node>>& children() const { return children_; }
    template <typename T>
    T& AddChild(std::shared_ptr<T> child) {
        T& ref = *child;
        Attach(std::move(child), children_.size());
        return ref;
    }
    template <typename T, typename... Args>
    T& Add(Args&&... args) {
        return AddChild(std::make_shared<T>(std::forward<Args>(args)...));
    }
    // Detaches a child; answers it (the caller may keep it alive), or nothing.
    std::shared_ptr<Node> RemoveChild(const Node* child);
    void RemoveFromParent();
    void ClearChildren();
    Node& Root();
    const Node& Root() const;
    bool IsAncestorOf(const Node* other) const;

    Node* Child(std::string_view name) const;
    // A descendant by "/"-separated names below this node ("" is this node).
    // Sets `failedAt` (when given) to the first segment that did not resolve.
    Node* Find(std::string_view path, std::string* failedAt = nullptr) const;
    template <typename T>
    T* FindAs(std::string_view path) const {
        return dynamic_cast<T*>(Find(path));
    }
    // This node or the first descendant, depth first, with the tag.
    Node* FindByTag(std::string_view tag) const;
    // Names from below the root down to this node ("" for the root).
    std::string Path() const;

    // --- components ---
    template <typename T, typename... Args>
    T& AddComponent(Args&&... args) {
        auto component = std::make_shared<T>(std::forward<Args>(args)...);
        T& ref = *component;
        AttachComponent(std::move(component));
        return ref;
    }
    void AttachComponent(std::shared_ptr<Component> component);
    template <typename T>
    T* GetComponent() const {
        for (const auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <typename T>
    std::shared_ptr<T> GetComponentShared() const {
        for (const auto& c : components_)
            if (auto t = std::dynamic_pointer_cast<T>(c)) return t;
        return nullptr;
    }
    const std::vector<std::shared_ptr<Component>>& components() const { return components_; }

    // --- tweens (owned by the node, animating it) ---
    Tween& AddTween(Tween::Kind kind);
    Tween* FindTween(std::string_view name) const;
    std::vector<Tween*> Tweens() const;
    // Tweens of this node and every descendant.
    std::vector<Tween*> TweensInTree() const;

    // --- geometry ---
    Vec2 ResolvedSize() const;
    // Own rectangle in own coordinates (the pivot is the origin).
    Rect LocalRect() const;
    Transform2D LocalTransform() const;
    Transform2D WorldTransform() const;
    // Canvas-space bounding box of the node's rectangle.
    Rect WorldBounds() const;
    // Offset of the children's coordinates (a scroll view moves its content).
    virtual Vec2 ChildOffset() const { return {}; }
    // Canvas rectangle the children are clipped to, if any.
    virtual std::optional<Rect> ChildClip() const { return std::nullopt; }

    // --- widget hooks ---
    virtual const char* TypeName() const { return "node"; }
    virtual void Draw(Painter& /*painter*/, const Transform2D& /*world*/, float /*opacity*/) const {}
    // Whether taps stop at this node (buttons, fields, input masks).
    virtual bool CatchesInput() const { return blocksInput; }
    virtual void OnTap(Stage& /*stage*/) {}
    // Text shown by the node, codes removed (empty when it shows none).
    virtual std::string DisplayText() const { return {}; }
    // Nodes with a fill (bars, filled sprites) answer it; the fill tween writes it.
    virtual std::optional<float> Fill() const { return std::nullopt; }
    virtual void SetFill(float /*fill*/) {}
    virtual std::optional<bool> Enabled() const { return std::nullopt; }

private:
    void Attach(std::shared_ptr<Node> child, size_t index);

    bool shown_ = true;
    Node* parent_ = nullptr;
    std::vector<std::shared_ptr<Node>> children_;
    std::vector<std::shared_ptr<Component>> components_;
    std::vector<std::unique_ptr<Tween>> tweens_;
};

}  // namespace engine::ui
