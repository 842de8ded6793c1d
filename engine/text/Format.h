#pragma once

#include <cstdint>
#include <string>

namespace engine::text {

// The number formats the game shows, independent of the device's locale.

// Digits grouped by thousands: 12000 -> "12,000", -1234567 -> "-1,234,567".
std::string Grouped(int64_t value);
// The same with a fixed number of decimals: (1234, 1) -> "1,234.0".
std::string Grouped(double value, int decimals);
// The signed difference format "+#;-#;0": +15, -3, 0.
std::string Signed(int64_t value);
// At least `width` digits, zero-padded: (7, 3) -> "007", (-7, 3) -> "-007".
std::string ZeroPadded(int64_t value, int width);
// Calendar time in the device's local time zone, with strftime fields:
// (t, "%Y/%m/%d %H:%M") -> "2019/03/07 21:05".
std::string LocalTime(double unixSeconds, const char* pattern);

}  // namespace engine::text
