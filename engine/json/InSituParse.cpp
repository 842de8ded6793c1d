/*
 * Runs RapidJSON's event reader over a mutable buffer and turns its events into builder calls, so
 * that nulls, booleans, numbers and strings become text leaves. ParseInSitu sets the flags, Run
 * chooses the recursive or the iterative parser by the depth cap, and the handler stops the parse
 * when a container would pass that cap. The builder's root is taken only after a parse without
 * error.
 */
#include "engine/json/InSituParse.h"

// Every x86-64 processor has SSE2: the parser scans strings and spaces 16 bytes at a time.
#if defined(__x86_64__) || defined(_M_X64)
#define RAPIDJSON_SSE2
#endif
#include <rapidjson/error/en.h>
#include <rapidjson/reader.h>

#include "engine/json/DocumentBuilder.h"

namespace engine::json {

namespace {

// Feeds the parser's events to the document builder, capping the depth.
class TreeBuilder : public rapidjson::BaseReaderHandler<rapidjson::UTF8<>, TreeBuilder> {
public:
    TreeBuilder(DocumentBuilder& builder, size_t maxDepth) : builder_(builder), maxDepth_(maxDepth) {}

    // A leaf carries text alone, so null and the string "null" give the same leaf.
    bool Null() { return Leaf("null"); }
    bool Bool(bool b) { return Leaf(b ? "true" : "false"); }
    bool RawNumber(const char* str, rapidjson::SizeType length, bool) { return Leaf({str, length}); }
    bool String(const char* str, rapidjson::SizeType length, bool) { return Leaf({str, length}); }
    bool Key(const char* str, rapidjson::SizeType length, bool) {
        builder_.Key({str, length});
        return true;
    }
    bool StartObject() { return Open(JsonNode::Kind::Object); }
    bool EndObject(rapidjson::SizeType) { return Close(); }
    bool StartArray() { return Open(JsonNode::Kind::Array); }
    bool EndArray(rapidjson::SizeType) { return Close(); }

    bool depthExceeded = false;

private:
    bool Leaf(std::string_view text) {
        builder_.Leaf(text);
        return true;
    }
    bool Open(JsonNode::Kind kind) {
        // Depth counts the containers already open: with a cap of 2, [[1]] passes and a third
        // bracket is refused.
        if (builder_.Depth() >= maxDepth_) {
            // Returning false ends the parse with a general termination error, so this flag is
            // what tells ParseInSitu the real cause.
            depthExceeded = true;
            return false;
        }
        builder_.Open(kind);
        return true;
    }
    bool Close() {
        builder_.Close();
        return true;
    }

    DocumentBuilder& builder_;
    size_t maxDepth_;
};

template <unsigned kFlags>
rapidjson::ParseResult Run(char* buffer, TreeBuilder& handler, size_t maxDepth) {
    // The recursive parser is the faster one, and the depth cap bounds its stack.
    constexpr size_t kDeepestRecursion = 1024;
    rapidjson::InsituStringStream stream(buffer);
    rapidjson::Reader reader;
    // A cap of 1024 still recurses; 1025 takes the iterative parser, whose nesting does not use
    // the call stack.
    return maxDepth <= kDeepestRecursion
               ? reader.Parse<kFlags>(stream, handler)
               : reader.Parse<kFlags | rapidjson::kParseIterativeFlag>(stream, handler);
}

}  // namespace

NodePtr ParseInSitu(char* buffer, DocumentBuilder& builder, size_t maxDepth, bool oneValue, size_t& offset,
                    std::string& message) {
    // Numbers arrive as the characters of the source, so no digits are lost in a conversion.
    constexpr unsigned kFlags = rapidjson::kParseNumbersAsStringsFlag | rapidjson::kParseInsituFlag;
    TreeBuilder handler(builder, maxDepth);
    const rapidjson::ParseResult result =
        oneValue ? Run<kFlags | rapidjson::kParseStopWhenDoneFlag>(buffer, handler, maxDepth)
                 : Run<kFlags>(buffer, handler, maxDepth);
    if (result) return builder.Finish();
    offset = result.Offset();
    if (handler.depthExceeded)
        message = "nesting deeper than " + std::to_string(maxDepth) + " levels";
    else
        message = rapidjson::GetParseError_En(result.Code());
    return nullptr;
}

}  // namespace engine::json
