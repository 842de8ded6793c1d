#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Tamarind::Data {

// The range a player attribute's writer keeps a value in, for checking the
// numbers content stores or sets. Bounds that depend on the running game
// (the day cap, the energy maximum) use a normal career's values.
class AttributeBounds {
public:
    struct Range {
        int64_t low;
        int64_t high;
    };
    // `highestPosition` is the highest work-position level of the content.
    static std::optional<Range> Of(std::string_view attribute, int highestPosition);
    // A value computed on every read (`attack`, `healthMax`, `week`) or held only
    // during a battle: storing it in a record has no effect.
    static bool IsDerived(std::string_view attribute);
};

}  // namespace Tamarind::Data
