#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/Document.h"
#include "engine/json/JsonNode.h"

namespace engine::json {

// Builds one document from parse events, in a single arena: the members of a
// container are gathered on a stack and stored once, at their exact count,
// when it closes. A repeated member name keeps its first position and its
// last value.
class DocumentBuilder {
public:
    // Builds a fresh document.
    DocumentBuilder();
    // Builds into `doc`: a container at the top fills `root` (an empty node of `doc`) when given,
    // else every node is new.
    explicit DocumentBuilder(std::shared_ptr<Document> doc, JsonNode* root = nullptr);

    void Leaf(std::string_view text);
    // The name of the next member of the open object.
    void Key(std::string_view name);
    void Open(JsonNode::Kind kind);  // Object or Array
    void Close();
    size_t Depth() const { return stack_.size(); }

    // The root; nullptr when nothing was built.
    NodePtr Finish();

private:
    struct Frame {
        JsonNode* node;
        size_t start;        // its first member in scratch_
        uint64_t names = 0;  // a bit per name given so far (by its address): most names are new
    };
    void Attach(JsonNode* node);

    std::shared_ptr<Document> doc_;
    std::vector<Frame> stack_;
    std::vector<JsonNode::Member> scratch_;
    const std::string* key_ = nullptr;
    JsonNode* root_ = nullptr;
    JsonNode* target_ = nullptr;
};

}  // namespace engine::json
