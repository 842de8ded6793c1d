#pragma once

// Definitions of Player's simple attribute accessors, one line per attribute.
// The bounded ones clamp to their entry of PlayerBounds. Included only by
// Player's own source files, which #undef them at their end.

#include "game/Data/PlayerBounds.h"

// One line per accessor reads better than the formatter's layout.
// clang-format off

// Stored as it is written.
#define TAMARIND_PLAIN(name, Name)                       \
    int Player::name() const { return ReadInt(#name); } \
    void Player::Set##Name(int value) { WriteInt(#name, value); }

// Clamped to its bounds on write, without a notice.
#define TAMARIND_BOUNDED(name, Name)                     \
    int Player::name() const { return ReadInt(#name); } \
    void Player::Set##Name(int value) { WriteInt(#name, Clamp(PlayerBounds::Of(#name), value)); }

// Clamped to its bounds on write, announced by the notice named after it.
#define TAMARIND_NOTICED(name, Name, wording)            \
    int Player::name() const { return ReadInt(#name); } \
    void Player::Set##Name(int value) { WriteNoticed(#name, name(), Clamp(PlayerBounds::Of(#name), value), #name, wording); }

// Read only.
#define TAMARIND_STORED(name) \
    int Player::name() const { return ReadInt(#name); }

// clang-format on
