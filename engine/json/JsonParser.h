#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "engine/json/JsonNode.h"

namespace engine::json {

struct ParseLimits {
    size_t maxBytes = 64u * 1024u * 1024u;
    size_t maxDepth = 512;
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

}  // namespace engine::json
