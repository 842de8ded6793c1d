#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// Undoes an answer's Content-Encoding: identity, gzip or deflate (zlib-wrapped,
// or raw as some servers send it). The decoded size is capped, so a small
// compressed answer cannot fill the memory.
class ContentDecoder {
public:
    // The decoded body, or nothing with `error` set (an unknown coding, damaged
    // data, or more than `limit` bytes once decoded).
    static std::optional<std::string> Decode(std::string_view coding, std::string body, size_t limit,
                                             std::string& error);

private:
    static std::optional<std::string> Inflate(std::string_view data, int windowBits, size_t limit,
                                              std::string& error);
};

}  // namespace engine
