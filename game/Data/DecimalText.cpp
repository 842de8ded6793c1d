/*
 * Turns a double into plain decimal text by letting fmt round it in scientific form, then placing
 * the point by hand from the digits and exponent.
 */
#include "game/Data/DecimalText.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace Tamarind::Data {

std::string DecimalText(double value, int significantDigits) {
    if (!std::isfinite(value) || value == 0.0) return "0";
    significantDigits = std::clamp(significantDigits, 1, 17);
    // Scientific form does the rounding: "-1.234560e+03".
    const std::string scientific = fmt::format("{:.{}e}", value, significantDigits - 1);
    const bool negative = scientific.front() == '-';
    const size_t e = scientific.find('e');
    std::string digits;
    for (size_t i = negative ? 1 : 0; i < e; ++i)
        if (scientific[i] != '.') digits += scientific[i];
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    if (digits == "0") return "0";

    std::string out = negative ? "-" : "";
    // 0.00123 has digits "123" and exponent -3, so two zeros follow the point.
    if (exponent < 0) {
        out += "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else {
        const size_t whole = static_cast<size_t>(exponent) + 1;
        // 1200 leaves digits "12" and whole 4, so two zeros are put back.
        if (digits.size() <= whole) {
            out += digits + std::string(whole - digits.size(), '0');
        } else {
            // 1234.5 has digits "12345" and whole 4, which splits them into "1234" and "5".
            out += digits.substr(0, whole) + "." + digits.substr(whole);
        }
    }
    return out;
}

}  // namespace Tamarind::Data
