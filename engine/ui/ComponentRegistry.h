#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>

#include "engine/json/JsonNode.h"

namespace engine::ui {

class Node;
class Tween;

// What a component factory may ask of the layout while it builds one
// component: its node's subtree and error reporting in the layout's terms.
class ComponentContext {
public:
    virtual ~ComponentContext() = default;
    // A node below the component's node by path ("" is the node itself);
    // reports an error naming `key` and answers nothing when it does not resolve.
    virtual Node* ResolveNode(std::string_view key, std::string_view path) = 0;
    // A tween by "name" on the component's node, or "path:name" below it.
    virtual Tween* ResolveTween(std::string_view key, std::string_view reference) = 0;
    virtual void Error(const std::string& message) = 0;
};

// Components that layout files may attach by type name ("LabelHelper"). The
// game registers its view components at start-up; the toolkit knows none.
class ComponentRegistry {
public:
    // Builds the component on `node` from its layout entry (`config` holds "type" and the settings).
    using Factory =
        std::function<void(Node& node, engine::json::JsonNode& config, ComponentContext& context)>;

    void Register(std::string type, Factory factory) {
        factories_[std::move(type)] = std::move(factory);
        ++version_;
    }
    const Factory* Find(std::string_view type) const {
        auto it = factories_.find(std::string(type));
        return it == factories_.end() ? nullptr : &it->second;
    }

    // Changes with every registration: trees built before it lack the new components.
    uint64_t version() const { return version_; }

private:
    std::map<std::string, Factory> factories_;
    uint64_t version_ = 0;
};

}  // namespace engine::ui
