#pragma once

#include <array>
#include <string>
#include <vector>

#include "game/Battle/CellHelper.h"

namespace Tamarind::Data {
class Player;
class Style;
}  // namespace Tamarind::Data
namespace engine {
class Random;
}

// The fixed lines and patterns of the grid and the two completion tests.
class BattlePatterns {
public:
    using Grid = std::array<CellHelper, 9>;

    static const std::array<std::array<int, 3>, 8>& baseStrikePatterns();
    static const std::array<std::array<int, 3>, 9>& baseStylesPatterns();
    // The three board templates (CellActionsList), in order.
    static const std::array<std::array<int, 9>, 3>& cellActionsList();

    // The cell numbers joined in stored order: {1, 2, 4} is "124".
    static std::string GetPatternString(const std::vector<int>& pattern);
    // Turns the pattern by `orientation` quarter turns clockwise in place:
    // every cell x becomes (x * 3^orientation) mod 10.
    static void SetPatternRotation(std::vector<int>& pattern, int orientation);

    // Whether taking `cellIndex` fires the attacker's strike: he has one, his
    // mana covers its cost, and the cell completes a line of his own cells.
    static bool CheckStrike(int cellIndex, const Tamarind::Data::Player& attacker);
    // The first selected style whose pattern the cell completes (mana not
    // tested), or null.
    static const Tamarind::Data::Style* CheckStyle(int cellIndex, const Tamarind::Data::Player& attacker);
    // A board dealt by the host: one of the templates, shuffled by a random key
    // per action; nine digits 0-2 in board order.
    static std::string DealBoard(engine::Random& random);
    // The cells' states from a board's nine digits (checked by the caller); all free, unmarked.
    static void SetBoard(Grid& cells, const std::string& cellActions);
    // The fighter's three style slots: drawn (`given` empty: a base pattern
    // and orientation per slot whose name none of `names` carries) or read
    // from a slot string of twelve characters. `names` gets the slots' names;
    // the fighter's first three selected styles get their rotated patterns.
    // Answers the slot string.
    static std::string DealSlots(Tamarind::Data::Player& fighter, std::array<std::string, 3>& names,
                                 const std::string& given, engine::Random& random);

    // Whether `held` plus `cellIndex` covers all of `cells`, which contain the cell.
    template <typename Cells>
    static bool Completes(const Cells& cells, const std::vector<int>& held, int cellIndex);
};

template <typename Cells>
bool BattlePatterns::Completes(const Cells& cells, const std::vector<int>& held, int cellIndex) {
    bool containsCell = false;
    for (int c : cells) containsCell |= c == cellIndex;
    if (!containsCell || std::size(cells) == 0) return false;
    for (int c : cells) {
        if (c == cellIndex) continue;
        bool found = false;
        for (int h : held) found |= h == c;
        if (!found) return false;
    }
    return true;
}
