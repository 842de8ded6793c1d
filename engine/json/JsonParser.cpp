#include "engine/json/JsonParser.h"

// Every x86-64 processor has SSE2: the parser scans strings and spaces 16 bytes at a time.
#if defined(__x86_64__) || defined(_M_X64)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include <cstdint>

#include "engine/json/DocumentBuilder.h"
#include "engine/text/Utf8.h"

namespace engine::json {

namespace {

// Feeds the parser's events to the document builder, capping the depth.
class TreeBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TreeBuilder> {
public:
    explicit TreeBuilder(size_t maxDepth) : maxDepth_(maxDepth) {}

    bool Null() { return Leaf("null"); }
    bool Bool(bool b) { return Leaf(b ? "true" : "false"); }
    bool RawNumber(const char* str, rapidjson::SizeType length, bool) { return Leaf({str, length}); }
    bool String(const char* str, rapidjson::SizeType length, bool) { return Leaf({str, length}); }
    bool Key(const char* str, rapidjson::SizeType length, bool) {
        builder.Key({str, length});
        return true;
    }
    bool StartObject() { return Open(JsonNode::Kind::Object); }
    bool EndObject(rapidjson::SizeType) { return Close(); }
    bool StartArray() { return Open(JsonNode::Kind::Array); }
    bool EndArray(rapidjson::SizeType) { return Close(); }

    DocumentBuilder builder;
    bool depthExceeded = false;

private:
    bool Leaf(std::string_view text) {
        builder.Leaf(text);
        return true;
    }
    bool Open(JsonNode::Kind kind) {
        if (builder.Depth() >= maxDepth_) {
            depthExceeded = true;
            return false;
        }
        builder.Open(kind);
        return true;
    }
    bool Close() {
        builder.Close();
        return true;
    }

    size_t maxDepth_;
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

// Why `text` cannot be parsed at all, with the offset of the fault (0 for its size); empty when it can.
std::string Refusal(std::string_view text, const ParseLimits& limits, size_t& offset) {
    offset = 0;
    if (text.size() > limits.maxBytes)
        return "document of " + std::to_string(text.size()) + " bytes exceeds the limit of " +
               std::to_string(limits.maxBytes);
    // The stream reads a NUL byte as the end of input; JSON never allows one.
    if (offset = text.find('\0'); offset != std::string_view::npos) return "unexpected NUL byte";
    // Checked here at memory speed rather than character by character in the parser.
    if (offset = engine::text::FirstInvalidUtf8(text); offset != std::string_view::npos)
        return "invalid UTF-8 byte";
    return {};
}

// Parses the text in `buffer`, which ends in kParsePadding NULs, where it stands (strings are
// unescaped in place); the recursive parser is the faster one, and the depth cap bounds its stack.
// On failure `offset` and `message` say where and why.
NodePtr ParsePadded(char* buffer, const ParseLimits& limits, size_t& offset, std::string& message) {
    constexpr unsigned kFlags = rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseInsituFlag;
    constexpr size_t kDeepestRecursion = 1024;
    rapidjson::InsituStringStream stream(buffer);
    TreeBuilder builder(limits.maxDepth);
    rapidjson::Reader reader;
    rapidjson::ParseResult result =
        limits.maxDepth <= kDeepestRecursion
            ? reader.Parse<kFlags>(stream, builder)
            : reader.Parse<kFlags | rapidjson::kParseIterativeFlag>(stream, builder);
    if (result) return builder.builder.Finish();
    offset = result.Offset();
    if (builder.depthExceeded)
        message = "nesting deeper than " + std::to_string(limits.maxDepth) + " levels";
    else
        message = rapidjson::GetParseError_En(result.Code());
    return nullptr;
}

// Whether the text is refused before any parse (size, NUL, UTF-8); the error then names where.
bool Refused(std::string_view text, const ParseLimits& limits, size_t& offset, ParseError& err) {
    std::string refusal = Refusal(text, limits, offset);
    if (refusal.empty()) return false;
    Locate(text, offset, err);
    err.message = std::move(refusal);
    return true;
}

}  // namespace

std::string ParseError::ToString() const {
    return std::to_string(line) + ":" + std::to_string(column) + ": " + message;
}

NodePtr Parse(std::string_view text, ParseError* error, const ParseLimits& limits) {
    ParseError local;
    ParseError& err = error ? *error : local;
    size_t offset = 0;
    if (Refused(text, limits, offset, err)) return nullptr;
    // Parsed in a copy: the vector scans read whole 16-byte blocks, and the copy ends in NULs that
    // the stream reads as the end of input.
    std::string buffer;
    buffer.reserve(text.size() + kParsePadding);
    buffer.append(text).append(kParsePadding, '\0');
    if (auto root = ParsePadded(buffer.data(), limits, offset, err.message)) return root;
    Locate(text, offset, err);
    return nullptr;
}

NodePtr ParseOwned(std::string text, ParseError* error, const ParseLimits& limits) {
    ParseError local;
    ParseError& err = error ? *error : local;
    size_t offset = 0;
    if (Refused(text, limits, offset, err)) return nullptr;
    text.append(kParsePadding, '\0');
    if (auto root = ParsePadded(text.data(), limits, offset, err.message)) return root;
    // The parse has unescaped strings in the text: a position counted in it could be wrong.
    err.line = err.column = 0;
    return nullptr;
}

}  // namespace engine::json
