#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {

// The game's two conversions. Integer division truncates toward zero (as C++
// does); a float becoming an integer rounds to nearest, ties to even. Values
// outside 32 bits saturate, NaN becomes 0.
inline int RoundToInt(double value) {
    if (std::isnan(value)) return 0;
    const double r = std::nearbyint(value);  // default rounding mode: ties to even
    if (r >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (r <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(r);
}

// Integer division truncating toward zero; division by zero answers 0.
inline int DivTrunc(int a, int b) {
    if (b == 0) return 0;
    if (a == std::numeric_limits<int>::min() && b == -1) return std::numeric_limits<int>::max();
    return a / b;
}

// A double truncated toward zero into 32 bits, saturating.
inline int TruncToInt(double value) {
    if (std::isnan(value)) return 0;
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) return std::numeric_limits<int>::max();
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) return std::numeric_limits<int>::min();
    return static_cast<int>(value);
}

}  // namespace engine
