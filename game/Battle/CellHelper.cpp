/*
 * Picks a cell's image and edge length from its state: attack and mana marks are drawn at 177,
 * fighters' pieces and the empty cell at 130.
 */
#include "game/Battle/CellHelper.h"

const char* CellHelper::SpriteName() const {
    switch (state) {
        case States::Attack:
            return "atkMark";
        case States::Mana:
            return "manaMark";
        case States::Self:
            return "player";
        case States::Opponent:
            return "opponent";
        default:
            return "none";
    }
}

int CellHelper::SpriteSize() const {
    return state == States::Attack || state == States::Mana ? 177 : 130;
}
