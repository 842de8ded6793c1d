#include "game/Data/Notice.h"

#include <charconv>

namespace Tamarind::Data {

// Read as 64 bits: seconds since 1970 outgrow a 32-bit integer in 2038.
int64_t Notice::timestamp() const {
    const std::string text = Get<std::string>("timestamp");
    int64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size() ? value : 0;
}

}  // namespace Tamarind::Data
