#pragma once

#include <string>

#include "game/Data/Model.h"

namespace Tamarind::Data {

// What happened in one turn of a battle: the board dealt, the style slots (in
// turn 0), the cell taken and the two rolls. Every value is stored as a
// string. In PvP the record, serialised, is what the two devices exchange.
class BattleTurn : public Model {
public:
    // "{}" with "turn" 0 and an empty "cellActions".
    BattleTurn();
    // "{}" with "turn" = `number` and an empty "cellActions".
    explicit BattleTurn(int number);
    // The parsed text as it is; a text that does not parse as an object
    // gives an empty record (and `parsed` false).
    explicit BattleTurn(const std::string& json);
    explicit BattleTurn(NodePtr node) : Model(std::move(node)) {}

    int turn() const { return Get<int>("turn"); }
    void SetTurn(int value) { Set("turn", value); }
    // 0 the host moved, 1 the guest.
    int side() const { return Get<int>("side"); }
    void SetSide(int value) { Set("side", value); }
    // 1...9; 0 while no move was made.
    int cellIndex() const { return Get<int>("cellIndex"); }
    void SetCellIndex(int value) { Set("cellIndex", value); }
    int hitrateRand() const { return Get<int>("hitrateRand"); }
    void SetHitrateRand(int value) { Set("hitrateRand", value); }
    int dodgeRand() const { return Get<int>("dodgeRand"); }
    void SetDodgeRand(int value) { Set("dodgeRand", value); }
    // Nine digits 0-2 (attack, mana, none), or empty when no board was dealt.
    std::string cellActions() const { return Get<std::string>("cellActions"); }
    void SetCellActions(const std::string& value) { Set("cellActions", value); }
    // Twelve characters: per slot three cell digits and the orientation digit.
    std::string hostStyleSlots() const { return Get<std::string>("hostStyleSlots"); }
    void SetHostStyleSlots(const std::string& value) { Set("hostStyleSlots", value); }
    std::string guestStyleSlots() const { return Get<std::string>("guestStyleSlots"); }
    void SetGuestStyleSlots(const std::string& value) { Set("guestStyleSlots", value); }

    bool parsed = true;

    // Shape checks for records from the peer.
    static bool IsBoardText(const std::string& cellActions);
    static bool IsSlotText(const std::string& styleSlots);
};

}  // namespace Tamarind::Data
