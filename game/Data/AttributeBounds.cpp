/*
 * Tells the range an attribute may hold and how its value comes about, by asking PlayerBounds and
 * Player's property table. Nothing is stored here.
 */
#include "game/Data/AttributeBounds.h"

#include "game/Data/Player.h"
#include "game/Data/PlayerBounds.h"

namespace Tamarind::Data {

namespace {
// No writer keeps `ai`: these are the levels the battle AI knows.
constexpr AttributeBounds::Range kAiLevels{0, 3};

// An attribute missing from the property table gives false for any source, so it counts as neither
// computed nor battle-only.
bool FromSource(std::string_view attribute, Property::Source source) {
    const Property* property = Player::PropertyTableOfPlayer().Find(attribute);
    return property && property->source == source;
}
}  // namespace

std::optional<AttributeBounds::Range> AttributeBounds::Of(std::string_view attribute, int highestPosition) {
    if (attribute == "ai") return kAiLevels;
    const PlayerBound* bound = PlayerBounds::Find(attribute);
    // An empty result means that no bound is recorded for the attribute.
    if (!bound) return std::nullopt;
    // Only the upper end varies: with highestPosition 8, a HighestPosition bound starting at 0
    // gives 0 to 8.
    switch (bound->upper) {
        case PlayerBound::Upper::MaxDay:
            return Range{bound->low, PlayerBounds::kNormalMaxDay};
        case PlayerBound::Upper::HighestPosition:
            return Range{bound->low, highestPosition};
        case PlayerBound::Upper::Fixed:
            break;
    }
    return Range{bound->low, bound->high};
}

bool AttributeBounds::IsComputed(std::string_view attribute) {
    return FromSource(attribute, Property::Source::Computed);
}

bool AttributeBounds::IsBattleOnly(std::string_view attribute) {
    return FromSource(attribute, Property::Source::Field);
}

}  // namespace Tamarind::Data
