#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine::json {

class JsonNode;
using NodePtr = std::shared_ptr<JsonNode>;

class Document;
class DocumentBuilder;
class DeferredElements;

// A node of a JSON document. Nodes are shared, never copied: every view that
// wraps a node sees the writes made through any other.
//
// Lookups never throw. A missing member (or an out-of-range array position)
// yields an absent placeholder that creates itself in its parent when a member
// is assigned into it; a step that cannot continue at all (a member of a leaf,
// a position beyond an object's members) yields nullptr ("nothing").
//
// A parsed document keeps all its nodes in one arena: a pointer to any of them
// keeps the whole document alive, and a node set into another document keeps
// its own document alive for as long as it is a member there.
//
// An element of a large deferred parse (ParseDeferred) is built from its text
// the first time anything but its kind is asked of it; until then it holds
// only where that text is.
class JsonNode {
public:
    enum class Kind : unsigned char { Object, Array, Leaf, Absent };

    JsonNode(const JsonNode&) = delete;
    JsonNode& operator=(const JsonNode&) = delete;
    ~JsonNode();

    static NodePtr MakeObject();
    static NodePtr MakeArray();
    static NodePtr MakeLeaf(std::string text);

    Kind kind() const { return static_cast<Kind>(tag_ & kKindBits); }
    bool IsObject() const { return kind() == Kind::Object; }
    bool IsArray() const { return kind() == Kind::Array; }
    bool IsLeaf() const { return kind() == Kind::Leaf; }
    bool IsAbsent() const { return kind() == Kind::Absent; }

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

    // Read-only steps that make nothing, for walks that only read: the member
    // of an object by name, or the child of an object or array by position;
    // nullptr when there is none (or the node has no children).
    const JsonNode* FindMember(std::string_view name) const;
    const JsonNode* FindChild(long long index) const;

    // A reader's note of where it last found a member by name, so a record
    // read again and again by the same names skips the search. The note is
    // checked against the member's name on every use: any object and any
    // name may be passed with any note, a stale one only costs the search.
    struct MemberHint {
        const JsonNode* object = nullptr;
        uint32_t position = 0;
    };
    const JsonNode* FindMember(std::string_view name, MemberHint& hint) const;

    // Stores under a member name: objects replace or add the member, arrays
    // append, placeholders become an object in their parent first. A leaf
    // ignores the write.
    void Set(std::string_view name, NodePtr value);
    // Stores a leaf of `text` under a member name, as Set(name, MakeLeaf(text))
    // would. A member leaf that nothing else can reach (made by an earlier
    // write and held by this member alone) takes the text in place instead:
    // the day's attribute writes then make no node.
    void SetLeaf(std::string_view name, std::string_view text, MemberHint& hint);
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

    // Of the document a deferred parse made (ParseDeferred): its elements not built yet, and the
    // bytes of text it holds for them (both 0 for any other document, or once all are built).
    size_t UnbuiltElements() const;
    size_t HeldTextBytes() const;

private:
    friend class Document;
    friend class DocumentBuilder;
    friend class DeferredElements;
    friend void AppendQuoted(std::string& out, std::string_view text);

    struct Member {
        const std::string* key;  // interned in the container's document; never null
        JsonNode* node;
    };
    struct Index;
    struct Placement;  // where a placeholder would go
    struct Writer;     // the serialiser's output

    JsonNode(Document* doc, Kind kind);

    NodePtr Share() const;
    static NodePtr MakeAbsent(NodePtr parent, std::string key, bool inArray);
    // Turns a placeholder into a real node of the given kind inside its parent.
    void Materialize(Kind kind);
    long PositionOf(std::string_view name) const;
    void Append(const std::string* key, JsonNode* node);
    void Replace(size_t at, JsonNode* node);
    void Hold(JsonNode* node);
    void Drop(JsonNode* node);
    void DropIndex();
    JsonNode* CopyInto(Document& doc) const;
    void WriteTo(Writer& out) const;
    // Builds a deferred element before its members are used.
    void Ready() const {
        if (tag_ & kDeferredBit) [[unlikely]]
            BuildDeferred();
    }
    void BuildDeferred() const;

    // The document's address with the kind, the ownership of the member array
    // and whether the node is still unbuilt in its low bits: a parsed document
    // holds hundreds of thousands of nodes.
    static constexpr uintptr_t kKindBits = 3, kOwnsMembersBit = 4, kDeferredBit = 8, kTagBits = 15;
    Document* doc() const { return reinterpret_cast<Document*>(tag_ & ~kTagBits); }
    void SetKind(Kind kind) { tag_ = (tag_ & ~kKindBits) | static_cast<uintptr_t>(kind); }
    bool OwnsMembers() const { return (tag_ & kOwnsMembersBit) != 0; }
    void SetOwnsMembers() { tag_ |= kOwnsMembersBit; }
    bool IsDeferred() const { return (tag_ & kDeferredBit) != 0; }

    uintptr_t tag_;
    union {
        std::string text_;  // leaves
        struct {
            Member* data;
            uint32_t size;         // a deferred element: where its text starts
            uint32_t capacity;     // a deferred element: its text's length
            Index* index;          // objects with many members, built on first lookup
            Placement* placement;  // placeholders
        } members_;
    };
};

// Appends text as a quoted JSON string, escaping only what JSON requires.
void AppendQuoted(std::string& out, std::string_view text);

}  // namespace engine::json
