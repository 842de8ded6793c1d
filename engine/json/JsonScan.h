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

// Checks a whole text as the parser's first check does (no NUL byte, well-formed UTF-8) and
// against the JSON grammar and a depth cap, building nothing, at memory speed. When `elements` is
// given and the text is an array, it gets where each of the array's elements lies. False when the
// text is not valid JSON, and also for the rare text only the full parser can judge (a number of
// many digits, which it may find too big): the caller then parses it fully, which decides and
// places any error.
//
// An object or array is checked in one pass over 64-byte blocks where the processor has SSSE3
// (BlockScanner); anything else byte by byte. The text must be followed by at least
// kParsePadding NUL bytes, which are not part of it.
bool ScanJson(std::string_view text, size_t maxDepth, std::vector<ElementSpan>* elements = nullptr);

// The same answer, checked byte by byte on any processor (the NUL and UTF-8 checks first).
bool ScanJsonBytewise(std::string_view text, size_t maxDepth, std::vector<ElementSpan>* elements = nullptr);

}  // namespace engine::json
