/*
 * Builds turn records from a number or from JSON text, and checks the shape of board and slot
 * strings character by character.
 */
#include "game/Data/BattleTurn.h"

#include "engine/json/JsonParser.h"

namespace Tamarind::Data {

BattleTurn::BattleTurn() : BattleTurn(0) {}

BattleTurn::BattleTurn(int number) : Model(JsonNode::MakeObject()) {
    SetTurn(number);
    SetCellActions("");
}

BattleTurn::BattleTurn(const std::string& json) {
    engine::json::ParseError error;
    NodePtr node = engine::json::Parse(json, &error);
    parsed = node && node->IsObject();
    // An empty object stands in for text that did not parse, so the record still has a node behind
    // its accessors.
    jsonNode = parsed ? node : JsonNode::MakeObject();
}

bool BattleTurn::IsBoardText(const std::string& cellActions) {
    if (cellActions.size() != 9) return false;
    for (char c : cellActions)
        if (c < '0' || c > '2') return false;
    return true;
}

bool BattleTurn::IsSlotText(const std::string& styleSlots) {
    if (styleSlots.size() != 12) return false;
    for (size_t i = 0; i < styleSlots.size(); ++i) {
        const char c = styleSlots[i];
        // Indices 3, 7 and 11 hold orientations, so "123045617892" passes as slots 123, 456 and
        // 789 turned 0, 1 and 2.
        const bool orientation = i % 4 == 3;
        if (orientation ? (c < '0' || c > '3') : (c < '1' || c > '9')) return false;
    }
    return true;
}

}  // namespace Tamarind::Data
