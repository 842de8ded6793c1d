#pragma once

#include <string>

namespace Tamarind::Data {

// `value` rounded to `significantDigits` significant digits and written in
// plain decimal form with "." and without trailing zeros or an exponent:
// 0.35000002 at 7 digits is "0.35", 25.0 is "25", -0.0 is "0".
std::string DecimalText(double value, int significantDigits);

}  // namespace Tamarind::Data
