#pragma once

#include <cstddef>
#include <string>

#include "engine/json/JsonNode.h"

namespace engine::json {

class DocumentBuilder;

// Parses the text in `buffer`, which ends in kParsePadding NULs, where it stands (strings are
// unescaped in place) into `builder`, refusing nesting deeper than `maxDepth`. With `oneValue` the
// parse stops at the end of the first value (an element inside a larger text); otherwise nothing
// but spaces may follow it. Answers the root, or nullptr with `offset` (bytes from `buffer`) and
// `message` saying where and why.
NodePtr ParseInSitu(char* buffer, DocumentBuilder& builder, size_t maxDepth, bool oneValue, size_t& offset,
                    std::string& message);

}  // namespace engine::json
