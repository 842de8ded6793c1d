#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/json/JsonNode.h"

namespace engine::json {

struct ParseLimits {
    size_t maxBytes = 64u * 1024u * 1024u;
    size_t maxDepth = 512;
    // A top-level array at least this long is parsed in two halves at once, on the calling thread
    // and a helper (the same tree and the same errors as in one piece).
    size_t splitFrom = 1024u * 1024u;
    // ParseDeferred defers the elements of a top-level array at least this long.
    size_t deferFrom = 1024u * 1024u;
};

struct ParseError {
    size_t line = 0;    // 1-based
    size_t column = 0;  // 1-based, in characters
    std::string message;

    // "line:column: message"
    std::string ToString() const;
};

// Strict RFC 8259 parsing into our node tree. Numbers keep their original
// text; every leaf holds text. Returns nullptr and fills `error` on failure.
NodePtr Parse(std::string_view text, ParseError* error = nullptr, const ParseLimits& limits = {});

// The room a text needs after it for ParseOwned to parse it without moving it.
inline constexpr size_t kParsePadding = 16;

// Parse for a text that is not needed afterwards (megabytes of content): parsed where it stands,
// without a copy when its capacity has kParsePadding bytes to spare. A syntax error's message
// carries no position (line and column 0: the parse has changed the text); Parse a copy for one.
NodePtr ParseOwned(std::string text, ParseError* error = nullptr, const ParseLimits& limits = {});

// Whether Parse takes the text, found without building its tree where the grammar scan can tell
// (a download checked before it is stored); on a refusal `error` is what Parse's would be.
bool Check(std::string_view text, ParseError* error = nullptr, const ParseLimits& limits = {});

// ParseOwned for a dataset of megabytes read at start-up: a top-level array of limits.deferFrom
// bytes or more is checked whole here (what Parse refuses is refused here too), but each of its
// elements is built the first time it is used (see DeferredElements); `label` names the text in
// the log should an element fail then. Other texts are parsed as ParseOwned parses them. The root
// and its elements are then for one thread at a time.
NodePtr ParseDeferred(std::string text, std::string_view label, ParseError* error = nullptr,
                      const ParseLimits& limits = {});

}  // namespace engine::json
