/*
 * Converts between raw bytes and padded base64 text. Both directions rest on one alphabet string:
 * the encoder indexes it directly, and the decoder uses a reverse table built from it at compile
 * time. The decoder packs symbols into a 24-bit group and writes bytes only once four symbols are
 * in, so padding is judged per group. The first fault ends decoding with no result, and bytes
 * already decoded are dropped.
 */
#include "engine/text/Base64.h"

#include <fmt/format.h>

#include <array>
#include <cstdint>

namespace engine::text {

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Maps a byte to its 6-bit value. The -1 fill is needed because 0 is a real value, that of 'A';
// '=' also stays -1, so the decoder must test for it before the lookup.
constexpr std::array<int8_t, 256> MakeTable() {
    std::array<int8_t, 256> table{};
    for (auto& v : table) v = -1;
    for (int i = 0; i < 64; ++i) table[static_cast<unsigned char>(kAlphabet[i])] = static_cast<int8_t>(i);
    return table;
}
constexpr auto kTable = MakeTable();

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

std::optional<std::string> Fail(std::string* error, std::string text) {
    if (error) *error = std::move(text);
    return std::nullopt;
}
}  // namespace

std::optional<std::string> DecodeBase64(std::string_view encoded, std::string* error) {
    std::string out;
    out.reserve(encoded.size() / 4 * 3);
    uint32_t quad = 0;
    int filled = 0;   // symbols in the current quad
    int padding = 0;  // '=' seen in the current quad
    bool ended = false;
    for (size_t i = 0; i < encoded.size(); ++i) {
        const char c = encoded[i];
        if (IsBlank(c)) continue;
        if (ended) return Fail(error, fmt::format("Invalid base64: data after the padding at offset {}", i));
        if (c == '=') {
            // One byte needs two symbols, so '=' may stand only third or fourth: "TQ==" passes,
            // "T===" fails at offset 1.
            if (filled < 2)
                return Fail(error, fmt::format("Invalid base64: misplaced padding at offset {}", i));
            ++padding;
        } else {
            const int v = kTable[static_cast<unsigned char>(c)];
            if (v < 0) {
                const auto byte = static_cast<unsigned char>(c);
                return Fail(error, byte >= 0x20 && byte < 0x7f
                                       ? fmt::format("Invalid base64 character '{}' at offset {}", c, i)
                                       : fmt::format("Invalid base64 byte 0x{:02X} at offset {}", byte, i));
            }
            if (padding)
                return Fail(error, fmt::format("Invalid base64: data after the padding at offset {}", i));
            // The first symbol takes bits 18 to 23, the fourth bits 0 to 5.
            quad |= static_cast<uint32_t>(v) << (18 - 6 * filled);
        }
        // Padding counts towards the four but adds no bits. "TWE=" has one '=', so two bytes come
        // out, "Ma", and nothing except blanks may follow.
        if (++filled == 4) {
            out += static_cast<char>(quad >> 16);
            if (padding < 2) out += static_cast<char>((quad >> 8) & 0xFF);
            if (padding < 1) out += static_cast<char>(quad & 0xFF);
            ended = padding > 0;
            quad = 0;
            filled = 0;
            padding = 0;
        }
    }
    if (filled != 0) return Fail(error, fmt::format("Invalid base64 length: {} symbols left over", filled));
    return out;
}

std::string EncodeBase64(std::string_view bytes) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    size_t i = 0;
    // Written as i + 2 < size because size - 2 would wrap round for inputs under two bytes.
    for (; i + 2 < bytes.size(); i += 3) {
        const uint32_t n = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16 |
                           static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8 |
                           static_cast<unsigned char>(bytes[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(n >> s) & 63];
    }
    // One or two bytes remain; the missing ones count as zero bits. "M" (0x4D) gives 19 and 16,
    // hence "TQ==".
    if (const size_t rest = bytes.size() - i; rest > 0) {
        uint32_t n = static_cast<uint32_t>(static_cast<unsigned char>(bytes[i])) << 16;
        if (rest == 2) n |= static_cast<uint32_t>(static_cast<unsigned char>(bytes[i + 1])) << 8;
        out += kAlphabet[(n >> 18) & 63];
        out += kAlphabet[(n >> 12) & 63];
        out += rest == 2 ? kAlphabet[(n >> 6) & 63] : '=';
        out += '=';
    }
    return out;
}

}  // namespace engine::text
