#pragma once

#include <optional>

#include "game/Battle/BattlePatterns.h"

namespace engine {
class Random;
}

// Chooses the cell for a move no touch decides: block the local fighter,
// complete one's own line or pattern, prefer attack cells, each step taken
// with a chance by the opponent's AI level; else a random free cell.
class BattleAI {
public:
    // The chance bounds of a level for the three steps (a step is taken when
    // the percentile is below its bound); zero for levels outside 0-3.
    struct Chances {
        int block;
        int completeOwn;
        int bestKind;
    };
    static Chances ChancesOf(int level);

    // A free cell of `grid` (0 when none is free). `local` is always the
    // local fighter and `opponent` the opponent, whoever the move is for;
    // `percentile` fixes the one draw of 0-99 (tests), else it is drawn.
    static int GetAICell(const BattlePatterns::Grid& grid, const Tamarind::Data::Player& local,
                         const Tamarind::Data::Player& opponent, int level, engine::Random& random,
                         std::optional<int> percentile = std::nullopt);
};
