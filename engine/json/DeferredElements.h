#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "engine/json/JsonNode.h"
#include "engine/json/JsonScan.h"

namespace engine::json {

class Document;

// The text behind the unbuilt elements of one large top-level array (see
// ParseDeferred). Each element is a node whose kind is known from its first
// byte; it is parsed from its own span, into its document's arena, the first
// time anything else is asked of it. The text is let go once every element has
// been built, so a fully built document holds what a whole parse holds.
//
// Made on the content worker, then used by the game thread only: building an
// element writes into the document, so two threads must never use its nodes
// at once.
class DeferredElements {
public:
    // The root array over `text` (followed by kParsePadding NULs, checked whole by ScanJson into
    // `elements`); `label` names it in the log. Leaves at the top are built at once.
    static NodePtr MakeRoot(std::string text, const std::vector<ElementSpan>& elements, std::string label,
                            size_t maxDepth);

    DeferredElements(const DeferredElements&) = delete;
    DeferredElements& operator=(const DeferredElements&) = delete;

    // Builds a deferred node of `doc`. A span that does not parse (the text was checked whole,
    // so only damaged memory does that) is logged with the label and its place, and the node is
    // left an empty object.
    void Build(Document& doc, JsonNode* node);

    // Elements not built yet.
    size_t Unbuilt() const { return unbuilt_; }
    // The bytes of text held for them.
    size_t HeldBytes() const { return text_.empty() ? 0 : text_.capacity(); }

private:
    DeferredElements(std::string text, std::string label, size_t maxDepth)
        : text_(std::move(text)), label_(std::move(label)), maxDepth_(maxDepth) {}

    std::string text_;
    std::string label_;
    size_t maxDepth_;
    size_t unbuilt_ = 0;
};

}  // namespace engine::json
