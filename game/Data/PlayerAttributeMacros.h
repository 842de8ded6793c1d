#pragma once

// Definitions of Player's simple attribute accessors, one line per attribute,
// so that each attribute's bounds read as a table. Included only by Player's
// own source files, which #undef them at their end.

// One line per accessor reads better than the formatter's layout.
// clang-format off

// Stored as it is written.
#define TAMARIND_PLAIN(name, Name)                       \
    int Player::name() const { return ReadInt(#name); } \
    void Player::Set##Name(int value) { WriteInt(#name, value); }

// Clamped to lo...hi on write, without a notice.
#define TAMARIND_BOUNDED(name, Name, lo, hi)             \
    int Player::name() const { return ReadInt(#name); } \
    void Player::Set##Name(int value) { WriteInt(#name, Bound(value, lo, hi)); }

// Clamped to lo...hi on write, announced by the notice named after it.
#define TAMARIND_NOTICED(name, Name, lo, hi, wording)    \
    int Player::name() const { return ReadInt(#name); } \
    void Player::Set##Name(int value) { WriteNoticed(#name, name(), Bound(value, lo, hi), #name, wording); }

// Read only.
#define TAMARIND_STORED(name) \
    int Player::name() const { return ReadInt(#name); }

// clang-format on
