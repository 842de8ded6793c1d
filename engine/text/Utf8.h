#pragma once

#include <string>
#include <string_view>

namespace engine::text {

// Whether `bytes` is well-formed UTF-8 (no overlong forms, no surrogates,
// nothing above U+10FFFF). On failure `error` names the offset of the first
// bad byte.
bool IsValidUtf8(std::string_view bytes, std::string* error = nullptr);

// The offset of the first byte that is not well-formed UTF-8, or npos.
size_t FirstInvalidUtf8(std::string_view bytes);

}  // namespace engine::text
