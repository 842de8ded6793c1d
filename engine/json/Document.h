#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/json/DeferredElements.h"
#include "engine/json/JsonNode.h"

namespace engine::json {

// The storage of one JSON document: its nodes, member arrays and member
// names in arenas freed all at once, and counted references to the other
// documents whose nodes were set into it. Pointers to its nodes share
// ownership of the document (see JsonNode). A deferred parse's document also
// holds the text its unbuilt elements are built from (DeferredElements).
class alignas(16) Document : public std::enable_shared_from_this<Document> {
public:
    Document();
    ~Document();
    Document(const Document&) = delete;
    Document& operator=(const Document&) = delete;

    // A document of one fresh node (the nodes made outside a parse).
    static NodePtr MakeSolo(JsonNode::Kind kind, std::string text = {});

    JsonNode* NewNode(JsonNode::Kind kind) {
        JsonNode* node = new (arena().NodeSlot()) JsonNode(this, kind);
        ++arena_->nodeChunks.back().used;
        return node;
    }
    JsonNode* NewLeaf(std::string_view text) {
        JsonNode* node = NewNode(JsonNode::Kind::Leaf);
        node->text_.assign(text.data(), text.size());
        return node;
    }
    // Room for `count` members, owned by the arena.
    JsonNode::Member* NewMembers(size_t count) {
        return static_cast<JsonNode::Member*>(
            arena().Bytes(count * sizeof(JsonNode::Member), alignof(JsonNode::Member)));
    }
    // The one stored copy of a member name in this document.
    const std::string* Intern(std::string_view name);

    // A member of this document is a node of `other` (counted per member).
    void Adopt(Document* other);
    void Release(Document* other);
    // Whether `node` is the one node of a document that only one member of
    // this document refers to and nothing else holds: a change to it is seen
    // nowhere else.
    bool HoldsAlone(const JsonNode* node) const;

    // The text behind this document's unbuilt elements (nullptr: none).
    void Defer(std::unique_ptr<DeferredElements> deferred);
    const DeferredElements* Deferred() const { return deferred_.get(); }
    // Builds one of its unbuilt elements.
    void BuildDeferred(JsonNode* node);

private:
    struct Arena {
        struct NodeChunk {
            JsonNode* nodes;
            size_t capacity;
            size_t used;
        };
        ~Arena();
        void* NodeSlot() {
            if (nodeChunks.empty() || nodeChunks.back().used == nodeChunks.back().capacity) Grow();
            return nodeChunks.back().nodes + nodeChunks.back().used;
        }
        void Grow();
        void* Bytes(size_t size, size_t align);

        std::vector<NodeChunk> nodeChunks;
        std::vector<std::unique_ptr<std::byte[]>> byteChunks;
        std::byte* bytesNext = nullptr;
        size_t bytesLeft = 0;
        std::deque<std::string> names;
        std::unordered_map<std::string_view, const std::string*> nameIndex;
        // Most names repeat from record to record: a small direct-mapped cache
        // in front of the map.
        // Each entry keeps the name's length and first bytes beside it, so a hit
        // is decided without reading the stored string.
        struct Recent {
            const std::string* name = nullptr;
            uint64_t head = 0;
            size_t size = 0;
        };
        static constexpr size_t kRecentNames = 128;
        Recent recent[kRecentNames];
    };
    struct Adopted;

    Arena& arena() {
        if (!arena_) arena_ = std::make_unique<Arena>();
        return *arena_;
    }

    std::unique_ptr<Arena> arena_;
    std::unique_ptr<Adopted> adopted_;
    std::unique_ptr<DeferredElements> deferred_;
    bool hasSolo_ = false;
    alignas(JsonNode) unsigned char solo_[sizeof(JsonNode)];
};

}  // namespace engine::json
