/*
 * Turns a stream of parse events into nodes of one document. Leaf and Open hand their node to
 * Attach, which puts it on a scratch stack shared by all open containers, under the name last
 * given to Key if the parent is an object. Calls must nest as in JSON text, and Finish answers the
 * root.
 */
#include "engine/json/DocumentBuilder.h"

#include <algorithm>

namespace engine::json {

namespace {
const std::string kNoName;
}  // namespace

DocumentBuilder::DocumentBuilder() : DocumentBuilder(std::make_shared<Document>()) {}

DocumentBuilder::DocumentBuilder(std::shared_ptr<Document> doc, JsonNode* root)
    : doc_(std::move(doc)), target_(root) {}

void DocumentBuilder::Attach(JsonNode* node) {
    if (stack_.empty()) {
        root_ = node;
        return;
    }
    Frame& frame = stack_.back();
    if (frame.node->kind() == JsonNode::Kind::Array) {
        scratch_.push_back({&kNoName, node});
        return;
    }
    // Names are interned, so a repeated name is the same pointer; one whose bit is still clear is
    // new to this object.
    const uint64_t bit = uint64_t{1} << ((reinterpret_cast<uintptr_t>(key_) / sizeof(std::string)) & 63);
    // Names can share one of the 64 bits, so a set bit proves no repeat: the members since
    // frame.start are then searched.
    if (!(frame.names & bit)) {
        frame.names |= bit;
        scratch_.push_back({key_, node});
        return;
    }
    const auto first = scratch_.begin() + static_cast<std::ptrdiff_t>(frame.start);
    auto same =
        std::find_if(first, scratch_.end(), [this](const JsonNode::Member& m) { return m.key == key_; });
    if (same != scratch_.end())
        same->node = node;
    else
        scratch_.push_back({key_, node});
}

void DocumentBuilder::Leaf(std::string_view text) {
    Attach(doc_->NewLeaf(text));
}

void DocumentBuilder::Key(std::string_view name) {
    key_ = doc_->Intern(name);
}

void DocumentBuilder::Open(JsonNode::Kind kind) {
    JsonNode* node = nullptr;
    if (target_ && !root_ && stack_.empty()) {
        node = target_;
        node->SetKind(kind);
    } else {
        node = doc_->NewNode(kind);
    }
    // Attached before its frame is pushed, so that Attach finds the parent on top, or an empty
    // stack for the root.
    Attach(node);
    stack_.push_back({node, scratch_.size(), 0});
}

void DocumentBuilder::Close() {
    const Frame frame = stack_.back();
    stack_.pop_back();
    // Inner containers have already cut their members off, so what lies past start is this one's
    // own: 5 entries with start 3 give 2 members.
    const size_t count = scratch_.size() - frame.start;
    if (count > 0) {
        JsonNode::Member* members = doc_->NewMembers(count);
        std::copy(scratch_.begin() + static_cast<std::ptrdiff_t>(frame.start), scratch_.end(), members);
        frame.node->members_.data = members;
        frame.node->members_.size = static_cast<uint32_t>(count);
        frame.node->members_.capacity = static_cast<uint32_t>(count);
    }
    scratch_.resize(frame.start);
}

NodePtr DocumentBuilder::Finish() {
    if (!root_) return nullptr;
    return NodePtr(doc_, root_);
}

}  // namespace engine::json
