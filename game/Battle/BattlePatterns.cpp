#include "game/Battle/BattlePatterns.h"

#include "game/Data/Player.h"

using Tamarind::Data::Player;
using Tamarind::Data::Style;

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

const Style* BattlePatterns::CheckStyle(int cellIndex, const Player& attacker) {
    for (const Style& style : attacker.selectedStyles)
        if (Completes(style.pattern, attacker.cellPattern, cellIndex)) return &style;
    return nullptr;
}
