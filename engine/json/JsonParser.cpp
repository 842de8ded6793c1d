#include "engine/json/JsonParser.h"

#include <rapidjson/error/en.h>
#include <rapidjson/memorystream.h>
#include <rapidjson/reader.h>

#include <vector>

namespace engine::json {

namespace {

// Builds our tree from the parser's events.
class TreeBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TreeBuilder> {
public:
    explicit TreeBuilder(size_t maxDepth) : maxDepth_(maxDepth) {}

    bool Null() { return Leaf("null"); }
    bool Bool(bool b) { return Leaf(b ? "true" : "false"); }
    bool RawNumber(const char* str, rapidjson::SizeType length, bool) {
        return Leaf(std::string(str, length));
    }
    bool String(const char* str, rapidjson::SizeType length, bool) { return Leaf(std::string(str, length)); }
    bool Key(const char* str, rapidjson::SizeType length, bool) {
        key_.assign(str, length);
        return true;
    }
    bool StartObject() { return Open(JsonNode::MakeObject()); }
    bool EndObject(rapidjson::SizeType) { return Close(); }
    bool StartArray() { return Open(JsonNode::MakeArray()); }
    bool EndArray(rapidjson::SizeType) { return Close(); }

    NodePtr root;
    bool depthExceeded = false;

private:
    bool Attach(const NodePtr& node) {
        if (stack_.empty()) {
            root = node;
        } else if (stack_.back()->IsArray()) {
            stack_.back()->Add(node);
        } else {
            stack_.back()->Set(key_, node);
        }
        return true;
    }
    bool Leaf(std::string text) { return Attach(JsonNode::MakeLeaf(std::move(text))); }
    bool Open(const NodePtr& node) {
        if (stack_.size() >= maxDepth_) {
            depthExceeded = true;
            return false;
        }
        Attach(node);
        stack_.push_back(node);
        return true;
    }
    bool Close() {
        stack_.pop_back();
        return true;
    }

    size_t maxDepth_;
    std::vector<NodePtr> stack_;
    std::string key_;
};

// 1-based line and column (in UTF-8 characters) of a byte offset.
void Locate(std::string_view text, size_t offset, ParseError& error) {
    size_t line = 1, column = 1;
    for (size_t i = 0; i < offset && i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\n') {
            ++line;
            column = 1;
        } else if ((c & 0xC0) != 0x80) {
            ++column;
        }
    }
    error.line = line;
    error.column = column;
}

}  // namespace

std::string ParseError::ToString() const {
    return std::to_string(line) + ":" + std::to_string(column) + ": " + message;
}

NodePtr Parse(std::string_view text, ParseError* error, const ParseLimits& limits) {
    ParseError local;
    ParseError& err = error ? *error : local;
    if (text.size() > limits.maxBytes) {
        err = {1, 1,
               "document of " + std::to_string(text.size()) + " bytes exceeds the limit of " +
                   std::to_string(limits.maxBytes)};
        return nullptr;
    }
    // The stream reads a NUL byte as the end of input; JSON never allows one.
    if (size_t nul = text.find('\0'); nul != std::string_view::npos) {
        Locate(text, nul, err);
        err.message = "unexpected NUL byte";
        return nullptr;
    }
    constexpr unsigned kFlags = rapidjson::kParseNumbersAsStringsFlag |
                                rapidjson::kParseValidateEncodingFlag | rapidjson::kParseIterativeFlag;
    rapidjson::MemoryStream stream(text.data(), text.size());
    TreeBuilder builder(limits.maxDepth);
    rapidjson::Reader reader;
    rapidjson::ParseResult result = reader.Parse<kFlags>(stream, builder);
    if (result) return builder.root;

    Locate(text, result.Offset(), err);
    if (builder.depthExceeded)
        err.message = "nesting deeper than " + std::to_string(limits.maxDepth) + " levels";
    else
        err.message = rapidjson::GetParseError_En(result.Code());
    return nullptr;
}

}  // namespace engine::json
