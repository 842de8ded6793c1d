#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace engine::json {

class JsonNode;
using NodePtr = std::shared_ptr<JsonNode>;

// A node of a JSON document. Nodes are shared, never copied: every view that
// wraps a node sees the writes made through any other.
//
// Lookups never throw. A missing member (or an out-of-range array position)
// yields an absent placeholder that creates itself in its parent when a member
// is assigned into it; a step that cannot continue at all (a member of a leaf,
// a position beyond an object's members) yields nullptr ("nothing").
class JsonNode : public std::enable_shared_from_this<JsonNode> {
    // Only the factories make nodes; the key lets them use make_shared (one allocation).
    struct Key {
        explicit Key() = default;
    };

public:
    enum class Kind { Object, Array, Leaf, Absent };
    JsonNode(Key, Kind kind) : kind_(kind) {}

    static NodePtr MakeObject();
    static NodePtr MakeArray();
    static NodePtr MakeLeaf(std::string text);

    Kind kind() const { return kind_; }
    bool IsObject() const { return kind_ == Kind::Object; }
    bool IsArray() const { return kind_ == Kind::Array; }
    bool IsLeaf() const { return kind_ == Kind::Leaf; }
    bool IsAbsent() const { return kind_ == Kind::Absent; }

    // The text of a leaf; empty for objects, arrays and placeholders.
    const std::string& Value() const;

    // Number of elements or members (0 for leaves and placeholders).
    size_t Count() const;

    // Member by name. Objects: the member, or a placeholder. Arrays and
    // placeholders: a placeholder. Leaves: nothing.
    NodePtr Get(std::string_view name);
    // Child by position (members of an object in insertion order). Arrays and
    // placeholders answer a placeholder when out of range; objects and leaves
    // answer nothing.
    NodePtr At(long long index);

    // Stores under a member name: objects replace or add the member, arrays
    // append, placeholders become an object in their parent first. A leaf
    // ignores the write.
    void Set(std::string_view name, NodePtr value);
    // Appends an element to an array (a placeholder becomes an array first).
    void Add(NodePtr value);
    // Removes a member by name; returns whether one was there.
    bool Remove(std::string_view name);

    // Children in document order (array elements, or object member values).
    std::vector<NodePtr> Children() const;
    // Member names of an object in insertion order (empty for other kinds).
    std::vector<std::string> Keys() const;
    // Member name at a position of an object (empty when out of range).
    std::string KeyAt(size_t index) const;

    // Serialises in the save format: {"a":"1", "b":[ "x", "y" ]}.
    std::string ToString() const;
    void AppendTo(std::string& out) const;

    // A fresh deep copy (for the few places that must not share).
    NodePtr Clone() const;

private:
    static NodePtr MakeAbsent(NodePtr parent, std::string key, bool inArray);

    // Turns a placeholder into a real node of the given kind inside its parent.
    void Materialize(Kind kind);
    long FindMember(std::string_view name) const;
    void RebuildIndex();

    Kind kind_;
    std::string text_;                                      // leaf value
    std::vector<std::pair<std::string, NodePtr>> members_;  // objects (ordered); arrays use .second only
    std::unordered_map<std::string, size_t> index_;         // name -> position, for large objects only

    // Placeholders remember where they would go.
    NodePtr parent_;
    std::string parentKey_;
    bool parentIsArray_ = false;
};

// Appends text as a quoted JSON string, escaping only what JSON requires.
void AppendQuoted(std::string& out, std::string_view text);

}  // namespace engine::json
