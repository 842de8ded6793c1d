#pragma once

#include <functional>

// One cell of the 3 x 3 battle grid: its number (1-9 in reading order), what
// it holds and whether its hint marker is up. A cell is free while it is not
// taken by either fighter.
class CellHelper {
public:
    enum class States { Attack = 0, Mana = 1, None = 2, Self = 3, Opponent = 4 };

    int cellIndex = 0;
    States state = States::None;
    bool isMarked = false;

    bool IsFree() const { return state != States::Self && state != States::Opponent; }
    // The sprite shown and its edge length, by state.
    const char* SpriteName() const;
    int SpriteSize() const;
};
