/*
 * Holds the grid's line and pattern tables, tests whether a cell completes one, and turns random
 * draws into boards and style slots written as digit strings. DealBoard writes the nine action
 * digits that SetBoard reads. DealSlots writes and reads its own format: three groups of three
 * base cells and an orientation. Cells are numbered 1 to 9, row by row.
 */
#include "game/Battle/BattlePatterns.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "engine/runtime/Random.h"
#include "game/Data/Player.h"

using Tamarind::Data::Player;
using Tamarind::Data::Style;

// Three rows, three columns, then the two diagonals.
const std::array<std::array<int, 3>, 8>& BattlePatterns::baseStrikePatterns() {
    static const std::array<std::array<int, 3>, 8> lines{
        {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}, {1, 4, 7}, {2, 5, 8}, {3, 6, 9}, {1, 5, 9}, {3, 5, 7}}};
    return lines;
}

const std::array<std::array<int, 3>, 9>& BattlePatterns::baseStylesPatterns() {
    static const std::array<std::array<int, 3>, 9> patterns{
        {{1, 3, 7}, {1, 3, 5}, {1, 2, 4}, {2, 4, 5}, {1, 2, 5}, {1, 3, 4}, {1, 3, 6}, {1, 2, 8}, {2, 3, 8}}};
    return patterns;
}

// The digits are those SetBoard reads: 0 attack, 1 mana, 2 none. The first template thus has five
// attack cells, three mana cells and one with neither.
const std::array<std::array<int, 9>, 3>& BattlePatterns::cellActionsList() {
    static const std::array<std::array<int, 9>, 3> templates{{
        {0, 0, 0, 0, 0, 1, 1, 1, 2},
        {0, 0, 0, 0, 0, 0, 1, 1, 2},
        {0, 0, 0, 0, 0, 1, 1, 2, 2},
    }};
    return templates;
}

std::string BattlePatterns::GetPatternString(const std::vector<int>& pattern) {
    std::string name;
    for (int cell : pattern) name += std::to_string(cell);
    return name;
}

// Multiplying by 3 modulo 10 sends the corners 1, 3, 9, 7 and the edges 2, 6, 8, 4 each to the
// next one clockwise, and leaves 5 in place. One turn makes {1, 2, 4} into {3, 6, 2}.
void BattlePatterns::SetPatternRotation(std::vector<int>& pattern, int orientation) {
    int factor = 1;
    for (int i = 0; i < orientation; ++i) factor *= 3;
    for (int& cell : pattern) cell = cell * factor % 10;
}

bool BattlePatterns::CheckStrike(int cellIndex, const Player& attacker) {
    if (!attacker.strike) return false;
    bool completes = false;
    for (const auto& line : baseStrikePatterns())
        completes = completes || Completes(line, attacker.cellPattern, cellIndex);
    // Mana last: the fighter's mana bound is derived from his whole spell list.
    return completes && attacker.mana() >= attacker.strike->GetManaRequired();
}

// Earlier styles win when several complete. The pointer leads into the attacker's own list, so it
// must not be kept across a change to selectedStyles.
const Style* BattlePatterns::CheckStyle(int cellIndex, const Player& attacker) {
    for (const Style& style : attacker.selectedStyles)
        if (Completes(style.pattern, attacker.cellPattern, cellIndex)) return &style;
    return nullptr;
}

std::string BattlePatterns::DealBoard(engine::Random& random) {
    const std::array<int, 9>& board = cellActionsList()[random.Range(0, 2)];
    std::array<std::pair<uint64_t, int>, 9> keyed;
    for (int i = 0; i < 9; ++i) keyed[i] = {random.Next(), board[i]};
    // Stable, so equal keys keep the template order and the same draws give the same board.
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::string actions;
    for (const auto& entry : keyed) actions += static_cast<char>('0' + entry.second);
    return actions;
}

void BattlePatterns::SetBoard(Grid& cells, const std::string& cellActions) {
    for (int i = 0; i < 9; ++i) {
        // Digits missing from a short string read as '2', which leaves the cell in state None.
        const char action = i < static_cast<int>(cellActions.size()) ? cellActions[i] : '2';
        cells[i].state = action == '0'   ? CellHelper::States::Attack
                         : action == '1' ? CellHelper::States::Mana
                                         : CellHelper::States::None;
        cells[i].isMarked = false;
    }
}

std::string BattlePatterns::DealSlots(Player& fighter, std::array<std::string, 3>& names,
                                      const std::string& given, engine::Random& random) {
    std::string result;
    for (int k = 0; k < 3; ++k) {
        std::vector<int> base;
        std::string name;
        int orientation = 0;
        if (given.empty()) {
            // The slots dealt so far and the names left on the later slots both count.
            do {
                // The slot's own old name is still in `names` too, so a new deal never repeats it
                // in place. Nine patterns in four orientations give 36 names, of which at most
                // three are barred.
                const auto& pattern = baseStylesPatterns()[random.Range(0, 8)];
                orientation = random.Range(0, 3);
                base.assign(pattern.begin(), pattern.end());
                name = GetPatternString(base);
            } while (std::find(names.begin(), names.end(), name + static_cast<char>('0' + orientation)) !=
                     names.end());
        } else {
            // Slot k takes characters 4k to 4k + 3, so all twelve must be there. In "124013531282"
            // slot 1 is pattern "135" with orientation 3.
            name = given.substr(4 * k, 3);
            for (char c : name) base.push_back(c - '0');
            orientation = given[4 * k + 3] - '0';
        }
        names[k] = name + static_cast<char>('0' + orientation);
        result += names[k];
        // The name keeps the base cells while the style gets the turned ones: "1241" is stored as
        // {3, 6, 2} with orientation 1. A fighter with fewer styles still gets all three names.
        if (static_cast<int>(fighter.selectedStyles.size()) > k) {
            SetPatternRotation(base, orientation);
            fighter.selectedStyles[k].pattern = std::move(base);
            fighter.selectedStyles[k].patternOrientation = orientation;
        }
    }
    return result;
}
