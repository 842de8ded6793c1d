/*
 * Picks a free cell by weighing three steps against one percentile. The free cells are gathered
 * and shuffled, then the percentile is compared with the level's bounds in turn; a step that is
 * not taken, or finds nothing, falls through to the next. FindCompleting uses 0 for "no cell",
 * which works because the pattern tables number cells from 1.
 */
#include "game/Battle/BattleAI.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "engine/runtime/Random.h"
#include "game/Data/Player.h"

using Tamarind::Data::Player;

namespace {

struct Candidate {
    uint64_t key;
    const CellHelper* cell;
};

void Shuffle(Candidate* begin, Candidate* end, engine::Random& random) {
    for (Candidate* c = begin; c != end; ++c) c->key = random.Next();
    std::sort(begin, end, [](const Candidate& a, const Candidate& b) { return a.key < b.key; });
}

// Two full passes, so a strike on any cell goes before a style on an earlier one. Within a pass
// the shuffled order decides.
int FindCompleting(const Candidate* begin, const Candidate* end, const Player& fighter) {
    for (const Candidate* c = begin; c != end; ++c)
        if (BattlePatterns::CheckStrike(c->cell->cellIndex, fighter)) return c->cell->cellIndex;
    for (const Candidate* c = begin; c != end; ++c)
        if (BattlePatterns::CheckStyle(c->cell->cellIndex, fighter)) return c->cell->cellIndex;
    return 0;
}

}  // namespace

BattleAI::Chances BattleAI::ChancesOf(int level) {
    switch (level) {
        case 3:
            return {70, 90, 100};
        case 2:
            return {20, 90, 100};
        case 1:
            return {15, 30, 90};
        case 0:
            return {15, 30, 50};
        default:
            return {0, 0, 0};
    }
}

int BattleAI::GetAICell(const BattlePatterns::Grid& grid, const Player& local, const Player& opponent,
                        int level, engine::Random& random, std::optional<int> percentile) {
    Candidate candidates[9];
    int count = 0;
    for (const CellHelper& cell : grid)
        if (cell.IsFree()) candidates[count++] = {0, &cell};
    if (count == 0) return 0;
    Candidate* const end = candidates + count;
    Shuffle(candidates, end, random);

    const int r = percentile ? *percentile : random.Range(0, 99);
    const Chances chances = ChancesOf(level);
    // At level 2 a percentile of 50 skips the block (50 >= 20), tries to complete a line or
    // pattern (50 < 90), and if that finds nothing takes the best kind (50 < 100).
    if (r < chances.block)
        if (const int cell = FindCompleting(candidates, end, local)) return cell;
    if (r < chances.completeOwn)
        if (const int cell = FindCompleting(candidates, end, opponent)) return cell;
    if (r < chances.bestKind) {
        Shuffle(candidates, end, random);
        // The lowest value of CellHelper::States wins, so the order of that enum matters here. The
        // stable sort keeps the fresh shuffle among cells of the same state.
        std::stable_sort(candidates, end, [](const Candidate& a, const Candidate& b) {
            return static_cast<int>(a.cell->state) < static_cast<int>(b.cell->state);
        });
        return candidates[0].cell->cellIndex;
    }
    return candidates[random.Range(0, count - 1)].cell->cellIndex;
}
