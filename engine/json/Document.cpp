/*
 * Owns the memory behind a tree of JSON nodes: chunks for nodes, chunks for raw bytes, one stored
 * copy of each name, and a built-in slot for a document of a single node. It also keeps alive the
 * other documents its nodes refer to, counted by Adopt and Release, and passes placeholder nodes
 * to the deferred text when they are needed.
 */
#include "engine/json/Document.h"

#include <algorithm>
#include <bit>
#include <new>
#include <utility>

namespace engine::json {

namespace {
constexpr size_t kFirstNodeChunk = 8;
constexpr size_t kLargestNodeChunk = 4096;
constexpr size_t kByteChunk = 32 * 1024;
}  // namespace

Document::Arena::~Arena() {
    for (auto& chunk : nodeChunks) {
        // Only the first `used` slots hold constructed nodes; the rest is raw memory and must not
        // be destroyed.
        for (size_t i = 0; i < chunk.used; ++i) chunk.nodes[i].~JsonNode();
        ::operator delete(static_cast<void*>(chunk.nodes));
    }
}

void Document::Arena::Grow() {
    // Chunks double from 8 nodes, so the tenth is the first of 4096, and later ones stay at that
    // size. Full chunks are never moved, so node addresses hold.
    const size_t capacity =
        nodeChunks.empty() ? kFirstNodeChunk : std::min(kLargestNodeChunk, nodeChunks.back().capacity * 2);
    void* raw = ::operator new(capacity * sizeof(JsonNode));
    nodeChunks.push_back({static_cast<JsonNode*>(raw), capacity, 0});
}

void* Document::Arena::Bytes(size_t size, size_t align) {
    // The outer modulo turns a full step into none: with align 8, an address ending in 3 needs 5
    // bytes, one ending in 0 needs 0 rather than 8.
    size_t pad = (align - reinterpret_cast<uintptr_t>(bytesNext) % align) % align;
    if (bytesLeft < size + pad) {
        // Adding `align` leaves room for any padding: 40000 bytes at align 8 take a chunk of
        // 40008. What was left of the previous chunk is given up.
        const size_t chunk = std::max(kByteChunk, size + align);
        byteChunks.push_back(std::make_unique_for_overwrite<std::byte[]>(chunk));
        bytesNext = byteChunks.back().get();
        bytesLeft = chunk;
        pad = (align - reinterpret_cast<uintptr_t>(bytesNext) % align) % align;
    }
    std::byte* out = bytesNext + pad;
    bytesNext = out + size;
    bytesLeft -= size + pad;
    return out;
}

struct Document::Adopted {
    // One shared pointer for each document, however many references are counted beside it;
    // HoldsAlone relies on this.
    std::unordered_map<Document*, std::pair<std::shared_ptr<Document>, size_t>> counts;
};

Document::Document() {
    // The node keeps its kind and flags in the low bits of the document's address.
    static_assert(alignof(Document) > JsonNode::kTagBits);
}

Document::~Document() {
    if (hasSolo_) std::launder(reinterpret_cast<JsonNode*>(solo_))->~JsonNode();
    arena_.reset();    // the nodes first: none of them reaches into another document when destroyed
    adopted_.reset();  // then the documents they referred to
}

NodePtr Document::MakeSolo(JsonNode::Kind kind, std::string text) {
    auto doc = std::make_shared<Document>();
    JsonNode* node = new (doc->solo_) JsonNode(doc.get(), kind);
    // Set only once the node exists, so that a constructor that throws does not leave the
    // destructor a node to destroy.
    doc->hasSolo_ = true;
    if (kind == JsonNode::Kind::Leaf) node->text_ = std::move(text);
    return NodePtr(std::move(doc), node);
}

// Equal names yield the same pointer within a document. A small table of recent names, one to a
// slot, is tried before the full index.
const std::string* Document::Intern(std::string_view name) {
    constexpr int kRecentBits = std::countr_zero(Arena::kRecentNames);
    Arena& a = arena();
    // The first eight bytes packed into a number, the first one lowest: "size" gives 0x657A6973.
    // With the length, this identifies names of up to eight bytes, so only longer ones need their
    // tails compared.
    uint64_t head = 0;
    for (size_t i = 0; i < name.size() && i < 8; ++i)
        head |= uint64_t{static_cast<unsigned char>(name[i])} << (8 * i);
    // Mixed well: the few names a document repeats must not share a slot (layouts alternate
    // "name" and "size", which a plain product of the first bytes put in one).
    uint64_t mixed = (head ^ (uint64_t{name.size()} << 56)) * 0x9E3779B97F4A7C15ull;
    mixed = (mixed ^ (mixed >> 29)) * 0xBF58476D1CE4E5B9ull;
    const size_t slot = mixed >> (64 - kRecentBits);
    Arena::Recent& recent = a.recent[slot];
    if (recent.name && recent.size == name.size() && recent.head == head &&
        (name.size() <= 8 || std::string_view(*recent.name).substr(8) == name.substr(8)))
        return recent.name;
    const std::string* stored;
    if (auto it = a.nameIndex.find(name); it != a.nameIndex.end()) {
        stored = it->second;
    } else {
        stored = &a.names.emplace_back(name);
        // The key is made from the stored copy, since the bytes behind `name` may be gone after
        // the call.
        a.nameIndex.emplace(*stored, stored);
    }
    recent = {stored, head, name.size()};
    return stored;
}

void Document::Defer(std::unique_ptr<DeferredElements> deferred) {
    deferred_ = std::move(deferred);
}

void Document::BuildDeferred(JsonNode* node) {
    if (deferred_) {
        deferred_->Build(*this, node);
        return;
    }
    node->tag_ &= ~JsonNode::kDeferredBit;
    // With no text to build from, the node becomes empty; its fields held a span and must not be
    // read as a member count.
    node->members_ = {nullptr, 0, 0, nullptr, nullptr};
}

void Document::Adopt(Document* other) {
    if (!adopted_) adopted_ = std::make_unique<Adopted>();
    auto [it, fresh] = adopted_->counts.try_emplace(other);
    // Only the first reference takes ownership; later ones just raise the count, and each needs
    // its own Release.
    if (fresh) it->second.first = other->shared_from_this();
    ++it->second.second;
}

bool Document::HoldsAlone(const JsonNode* node) const {
    const Document* other = node->doc();
    if (!adopted_ || other == this || !other->hasSolo_ ||
        node != std::launder(reinterpret_cast<const JsonNode*>(other->solo_)))
        return false;
    const auto it = adopted_->counts.find(const_cast<Document*>(other));
    // One counted reference and no owner but this map: nothing else holds the other document.
    return it != adopted_->counts.end() && it->second.second == 1 && it->second.first.use_count() == 1;
}

void Document::Release(Document* other) {
    if (!adopted_) return;
    auto it = adopted_->counts.find(other);
    if (it == adopted_->counts.end()) return;
    if (--it->second.second == 0) {
        // Out of the map before the other document may be freed.
        auto keep = std::move(it->second.first);
        adopted_->counts.erase(it);
    }
}

}  // namespace engine::json
