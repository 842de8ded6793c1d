#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace engine::json {

// Where one element of a top-level array lies in its text (bytes from the start).
struct ElementSpan {
    size_t begin = 0;
    size_t size = 0;
};

// Checks a whole text against the JSON grammar and a depth cap, building nothing, at memory speed
// through strings. When `elements` is given and the text is an array, it gets where each of the
// array's elements lies. False when the text is not valid JSON, and also for the rare text only the
// full parser can judge (a number of many digits, which it may find too big): the caller then
// parses it fully, which decides and places any error.
//
// The text must be valid UTF-8 without NUL bytes (the parser's own first check) and be followed by
// at least kParsePadding readable bytes, which are not part of it.
bool ScanJson(std::string_view text, size_t maxDepth, std::vector<ElementSpan>* elements = nullptr);

}  // namespace engine::json
