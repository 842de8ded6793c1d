#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine::text {

// Standard base64 (RFC 4648 alphabet "+/", "=" padding). Decoding skips ASCII
// blanks and line breaks, as content hosts may wrap lines, and rejects
// everything else that is not base64: wrong characters, missing or misplaced
// padding, a length that is not a whole number of quads. On failure it answers
// nothing and describes the first fault in `error`.
std::optional<std::string> DecodeBase64(std::string_view encoded, std::string* error = nullptr);
std::string EncodeBase64(std::string_view bytes);

}  // namespace engine::text
