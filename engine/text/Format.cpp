/*
 * Turns numbers and times into display text. Grouping works on digits already formatted, so
 * integers and fixed decimals share one routine.
 */
#include "engine/text/Format.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <cmath>
#include <ctime>

namespace engine::text {

namespace {
// Inserts a comma every three digits of the integer part of a plain number text.
std::string GroupDigits(std::string text) {
    const size_t start = (!text.empty() && text[0] == '-') ? 1 : 0;
    size_t end = text.find('.');
    if (end == std::string::npos) end = text.size();
    // Goes from right to left, so an insertion never shifts a position still to come. "-123456"
    // gets its comma at index 4, then stops, as start keeps the sign out of the count.
    for (size_t i = end; i > start + 3; i -= 3) text.insert(i - 3, 1, ',');
    return text;
}
}  // namespace

std::string Grouped(int64_t value) {
    return GroupDigits(fmt::format("{}", value));
}

std::string Grouped(double value, int decimals) {
    if (!std::isfinite(value)) return fmt::format("{}", value);
    if (decimals < 0) decimals = 0;
    std::string text = fmt::format("{:.{}f}", value, decimals);
    // Rounding can leave a sign on zero: -0.04 with one decimal formats as "-0.0".
    if (text.find_first_not_of("-0.,") == std::string::npos && text[0] == '-') text.erase(0, 1);  // no "-0.0"
    return GroupDigits(std::move(text));
}

std::string Signed(int64_t value) {
    return value > 0 ? fmt::format("+{}", value) : fmt::format("{}", value);
}

std::string ZeroPadded(int64_t value, int width) {
    if (width < 1) width = 1;
    // Negated as unsigned, since the lowest int64_t has no positive counterpart. The sign is not
    // part of the width.
    if (value < 0) return fmt::format("-{:0{}}", -static_cast<uint64_t>(value), width);
    return fmt::format("{:0{}}", value, width);
}

std::string LocalTime(double unixSeconds, const char* pattern) {
    // Floor, as a plain cast would move times before 1970 forward: -0.5 must give -1, not 0.
    const auto t = static_cast<std::time_t>(std::floor(unixSeconds));
    std::tm local{};
    localtime_r(&t, &local);
    char buffer[128];
    const size_t n = std::strftime(buffer, sizeof buffer, pattern, &local);
    return std::string(buffer, n);
}

}  // namespace engine::text
