#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace Tamarind::Data {

// What the content check knows of a player attribute, read from Player itself:
// the range its writer keeps it in (PlayerBounds) and whether a stored value
// is ever read (the property table). Ends that depend on the running game use
// a normal career's day cap and the content's highest work position.
class AttributeBounds {
public:
    struct Range {
        int64_t low;
        int64_t high;
    };
    // `highestPosition` is the highest work-position level of the content.
    static std::optional<Range> Of(std::string_view attribute, int highestPosition);
    // Computed from other values on every read (`attack`, `healthMax`, `week`).
    static bool IsComputed(std::string_view attribute);
    // Held by the fighter only during a battle (`round`, `attackExtra`).
    static bool IsBattleOnly(std::string_view attribute);
};

}  // namespace Tamarind::Data
