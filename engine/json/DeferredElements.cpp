/*
 * Turns the spans of a large top-level array into a root whose objects and arrays are parsed only
 * when needed. MakeRoot creates a placeholder node for each container and parses the plain values
 * at once, then gives the text to the document. Document::BuildDeferred later passes a placeholder
 * to Build, which fills that same node in place, so pointers to it stay good.
 */
#include "engine/json/DeferredElements.h"

#include "engine/json/Document.h"
#include "engine/json/DocumentBuilder.h"
#include "engine/json/InSituParse.h"
#include "engine/log/Log.h"

namespace engine::json {

namespace {
// The members hold this string's address, so it must outlive every document; hence a single static
// one.
const std::string kNoName;
}  // namespace

NodePtr DeferredElements::MakeRoot(std::string text, const std::vector<ElementSpan>& elements,
                                   std::string label, size_t maxDepth) {
    auto doc = std::make_shared<Document>();
    std::unique_ptr<DeferredElements> deferred(
        new DeferredElements(std::move(text), std::move(label), maxDepth));
    JsonNode* root = doc->NewNode(JsonNode::Kind::Array);
    if (!elements.empty()) {
        JsonNode::Member* members = doc->NewMembers(elements.size());
        for (size_t i = 0; i < elements.size(); ++i) {
            const ElementSpan span = elements[i];
            const char first = deferred->text_[span.begin];
            JsonNode* node = nullptr;
            if (first == '{' || first == '[') {
                node = doc->NewNode(first == '{' ? JsonNode::Kind::Object : JsonNode::Kind::Array);
                node->tag_ |= JsonNode::kDeferredBit;
                // Until it is built, the node's member fields hold its span instead: in `[{"a":1},
                // 5]` the object gets size 1 (its offset) and capacity 7 (its length).
                node->members_.size = static_cast<uint32_t>(span.begin);
                node->members_.capacity = static_cast<uint32_t>(span.size);
                ++deferred->unbuilt_;
            } else {
                // A plain value: a few bytes, built now.
                DocumentBuilder builder(doc);
                size_t offset = 0;
                std::string message;
                NodePtr leaf = ParseInSitu(deferred->text_.data() + span.begin, builder, maxDepth, true,
                                           offset, message);
                node = leaf ? leaf.get() : doc->NewLeaf("");
            }
            members[i] = {&kNoName, node};
        }
        root->members_.data = members;
        root->members_.size = root->members_.capacity = static_cast<uint32_t>(elements.size());
    }
    if (deferred->unbuilt_ == 0) deferred.reset();
    doc->Defer(std::move(deferred));
    return NodePtr(std::move(doc), root);
}

void DeferredElements::Build(Document& doc, JsonNode* node) {
    // The offset must be read before the fields that hold it are zeroed below. A second call for
    // the same node would read offset 0 and count it twice.
    const size_t begin = node->members_.size;
    node->tag_ &= ~JsonNode::kDeferredBit;
    node->members_.size = node->members_.capacity = 0;
    // One level lies above the element.
    const size_t depth = maxDepth_ > 0 ? maxDepth_ - 1 : 0;
    DocumentBuilder builder(doc.shared_from_this(), node);
    size_t offset = 0;
    std::string message;
    if (!ParseInSitu(text_.data() + begin, builder, depth, true, offset, message)) {
        Log::Error("{}: the element at byte {} does not parse ({} at byte {}); it reads as an empty object",
                   label_, begin, message, begin + offset);
        // The kind is reset too, as the element may have been an array.
        node->SetKind(JsonNode::Kind::Object);
        node->members_.data = nullptr;
        node->members_.size = node->members_.capacity = 0;
    }
    // Failed elements count as well, or the text would never be let go. Swapping with a temporary
    // frees the buffer, which clear() would keep.
    if (--unbuilt_ == 0) std::string().swap(text_);
}

}  // namespace engine::json
