#pragma once

#include <cstdint>

// The three 16-entry tables of the vector UTF-8 check (Keiser and Lemire's method): each byte is
// classed by its own high nibble and the previous byte's two nibbles, and the three looked-up flag
// sets, ANDed, are non-zero exactly for an ill-formed pair of bytes. A third or fourth byte is
// checked apart, against the lead two or three bytes before it (kTwoConts marks where one must be).
// Shared by the text check (Utf8.cpp) and the JSON block scan.
namespace engine::text::utf8_tables {

inline constexpr uint8_t kTooShort = 1 << 0;  // a lead not followed by a continuation
inline constexpr uint8_t kTooLong = 1 << 1;   // a continuation after ASCII
inline constexpr uint8_t kOverlong3 = 1 << 2;
inline constexpr uint8_t kTooLarge = 1 << 3;
inline constexpr uint8_t kSurrogate = 1 << 4;
inline constexpr uint8_t kOverlong2 = 1 << 5;
inline constexpr uint8_t kTooLarge1000 = 1 << 6;
inline constexpr uint8_t kOverlong4 = 1 << 6;
inline constexpr uint8_t kTwoConts = 1 << 7;  // a continuation after a continuation
inline constexpr uint8_t kCarry = kTooShort | kTooLong | kTwoConts;
inline constexpr uint8_t kLarge = kCarry | kTooLarge | kTooLarge1000;

// By the previous byte's high nibble.
inline constexpr uint8_t kFirstHigh[16] = {kTooLong,
                                           kTooLong,
                                           kTooLong,
                                           kTooLong,
                                           kTooLong,
                                           kTooLong,
                                           kTooLong,
                                           kTooLong,
                                           kTwoConts,
                                           kTwoConts,
                                           kTwoConts,
                                           kTwoConts,
                                           kTooShort | kOverlong2,
                                           kTooShort,
                                           kTooShort | kOverlong3 | kSurrogate,
                                           kTooShort | kTooLarge | kTooLarge1000 | kOverlong4};
// By the previous byte's low nibble.
inline constexpr uint8_t kFirstLow[16] = {kCarry | kOverlong3 | kOverlong2 | kOverlong4,
                                          kCarry | kOverlong2,
                                          kCarry,
                                          kCarry,
                                          kCarry | kTooLarge,
                                          kLarge,
                                          kLarge,
                                          kLarge,
                                          kLarge,
                                          kLarge,
                                          kLarge,
                                          kLarge,
                                          kLarge,
                                          kLarge | kSurrogate,
                                          kLarge,
                                          kLarge};
// By the byte's own high nibble.
inline constexpr uint8_t kSecondHigh[16] = {
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge1000 | kOverlong4,
    kTooLong | kOverlong2 | kTwoConts | kOverlong3 | kTooLarge,
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
    kTooLong | kOverlong2 | kTwoConts | kSurrogate | kTooLarge,
    kTooShort,
    kTooShort,
    kTooShort,
    kTooShort};

}  // namespace engine::text::utf8_tables
