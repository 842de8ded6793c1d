#pragma once

#include <memory>

namespace engine::ui {

class Node;

// Behaviour attached to a node: the view components and controllers of the
// game. The stage starts a component before its first update while its node
// is active (shown, with every ancestor shown), then updates it every frame
// with the frame's game time.
class Component : public std::enable_shared_from_this<Component> {
public:
    virtual ~Component() = default;

    Node* node() const { return node_; }
    bool started() const { return started_; }

    virtual void Start() {}
    virtual void Update(double /*dt*/) {}

    // Runs Start once, unless it has run already.
    void EnsureStarted() {
        if (started_) return;
        started_ = true;
        Start();
    }

private:
    friend class Node;
    Node* node_ = nullptr;
    bool started_ = false;
};

}  // namespace engine::ui
