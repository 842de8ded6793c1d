// Player: foundation levels, fighting values and the values derived from them.
// Derived values are computed on every read, in 64 bits and then limited to
// 32, so that a corrupt stored number cannot overflow.
#include <algorithm>
#include <string>

#include "game/Data/Player.h"
#include "game/Data/PlayerAttributeMacros.h"
#include "game/Data/PlayerContent.h"
#include "game/Data/PlayerHooks.h"

namespace Tamarind::Data {

namespace {
constexpr int kBaseMax = PlayerBounds::kBaseMax;
// attackBase and tackleBase store up to 9999 but read at most this.
constexpr int kReadLimit = 999;

std::string Signed(int64_t d) {
    return Player::SignedDifference(d);
}
int64_t Rate(const char* propertyKey) {
    return PlayerContent::FoundationRate(propertyKey);
}
}  // namespace

// ---- foundation levels ----

TAMARIND_BOUNDED(coreStyle, CoreStyle)
TAMARIND_BOUNDED(coreSpell, CoreSpell)
TAMARIND_BOUNDED(coreFoundation, CoreFoundation)
TAMARIND_BOUNDED(coreFighting, CoreFighting)
TAMARIND_BOUNDED(coreTackle, CoreTackle)
TAMARIND_BOUNDED(coreTolerance, CoreTolerance)
TAMARIND_BOUNDED(coreProtection, CoreProtection)
TAMARIND_BOUNDED(coreQuickness, CoreQuickness)
TAMARIND_BOUNDED(coreSensitivity, CoreSensitivity)
TAMARIND_BOUNDED(coreFightingMax, CoreFightingMax)
TAMARIND_BOUNDED(coreTackleMax, CoreTackleMax)
TAMARIND_BOUNDED(coreToleranceMax, CoreToleranceMax)
TAMARIND_BOUNDED(coreProtectionMax, CoreProtectionMax)
TAMARIND_BOUNDED(coreQuicknessMax, CoreQuicknessMax)
TAMARIND_BOUNDED(coreSensitivityMax, CoreSensitivityMax)

// The weapon levels: clamped 1...10 on write, and never below 1 on read.
#define TAMARIND_WEAPON(name, Name)                        \
    int Player::name() const {                             \
        return std::max(1, ReadInt(#name));               \
    }                                                      \
    void Player::Set##Name(int value) {                    \
        WriteInt(#name, Clamp(PlayerBounds::Of(#name), value)); \
    }
TAMARIND_WEAPON(coreFist, CoreFist)
TAMARIND_WEAPON(coreFinger, CoreFinger)
TAMARIND_WEAPON(coreKick, CoreKick)
TAMARIND_WEAPON(coreBlade, CoreBlade)
TAMARIND_WEAPON(coreSpear, CoreSpear)
TAMARIND_WEAPON(coreHidden, CoreHidden)
TAMARIND_WEAPON(coreBreath, CoreBreath)
#undef TAMARIND_WEAPON

// ---- base values ----

TAMARIND_NOTICED(healthBase, HealthBase, Signed)
TAMARIND_NOTICED(manaBase, ManaBase, Signed)

// The notices of the read-limited bases compare the limited values.
int Player::attackBase() const {
    return std::min(kReadLimit, ReadInt("attackBase"));
}
void Player::SetAttackBase(int value) {
    const int stored = Clamp(PlayerBounds::Of("attackBase"), value);
    Announce("attackBase", attackBase(), std::min(kReadLimit, stored), Signed);
    WriteInt("attackBase", stored);
}
int Player::tackleBase() const {
    return std::min(kReadLimit, ReadInt("tackleBase"));
}
void Player::SetTackleBase(int value) {
    const int stored = Clamp(PlayerBounds::Of("tackleBase"), value);
    Announce("tackleBase", tackleBase(), std::min(kReadLimit, stored), Signed);
    WriteInt("tackleBase", stored);
}

TAMARIND_STORED(defenseBase)
TAMARIND_STORED(shieldBase)
TAMARIND_STORED(dodgeBase)
TAMARIND_STORED(hitrateBase)

// Stored with an offset of 120: a stored 150 is a base of 30. Values 1...119
// read negative; content never stores them and the content check flags them.
int Player::explodeBase() const {
    const int stored = ReadInt("explodeBase");
    return stored > 0 ? stored - 120 : 0;
}

TAMARIND_BOUNDED(healthRecoverExtra, HealthRecoverExtra)
TAMARIND_BOUNDED(battleExperiencePercentExtra, BattleExperiencePercentExtra)

// ---- derived values ----

int Player::healthMax() const {
    const int64_t value = int64_t{healthBase()} +
                          int64_t{exposure()} * coreFoundation() * Rate("coreFoundation") +
                          int64_t{body()} * 50;
    return Saturate(std::min<int64_t>(value, kBaseMax));
}

int Player::healthLost() const {
    return Saturate(int64_t{healthMax()} - health());
}

int Player::manaMax() const {
    const int64_t value = int64_t{manaBase()} + int64_t{mind()} * 20 +
                          int64_t{spellsLevelTotal()} * coreSpell() * Rate("coreSpell");
    return Saturate(std::min<int64_t>(value, kBaseMax));
}

int Player::attackWithoutMood() const {
    return Saturate(int64_t{attackBase()} + int64_t{strength()} * 5 +
                    int64_t{coreFighting()} * Rate("coreFighting"));
}

// 80 % at mood 0-19, then 10 % more for every 20 points, up to 120 % from 80.
int Player::attack() const {
    const int64_t percent = std::min(99, mood()) / 20 * 10 + 80;
    return Saturate(percent * attackWithoutMood() / 100);
}

int Player::defense() const {
    return Saturate(int64_t{coreTolerance()} * Rate("coreTolerance") + body() / 4 + int64_t{defenseBase()});
}
int Player::shield() const {
    return Saturate(int64_t{coreProtection()} * Rate("coreProtection") + body() / 4 + int64_t{shieldBase()});
}
int Player::dodge() const {
    return Saturate(int64_t{speed()} + int64_t{coreQuickness()} * Rate("coreQuickness") + dodgeBase());
}
int Player::hitrate() const {
    return Saturate(int64_t{luck()} + int64_t{coreSensitivity()} * Rate("coreSensitivity") + hitrateBase());
}
int Player::explode() const {
    return Saturate(int64_t{strength()} + explodeBase() + 120);
}
int Player::tackle() const {
    return Saturate(int64_t{tackleBase()} + int64_t{speed()} * 5 +
                    int64_t{coreTackle()} * Rate("coreTackle"));
}

// ---- current values in battle ----

int Player::attackCurrent() const {
    return Bound(int64_t{attack()} + attackExtra, 1, kBaseMax);
}
// Percent of damage taken: lower is stronger, and never below a quarter.
int Player::defenseCurrent() const {
    return Bound(int64_t{100} - defense() - defenseExtra, 25, 100);
}
int Player::shieldCurrent() const {
    return Bound(int64_t{100} - shield() - shieldExtra, 25, 100);
}
int Player::dodgeCurrent() const {
    return Saturate(int64_t{dodge()} + dodgeExtra);
}
int Player::hitrateCurrent() const {
    return Saturate(int64_t{hitrate()} + hitrateExtra);
}

// ---- health and mana ----

// A lowered maximum lowers what reads, not what is stored.
int Player::health() const {
    return Bound(ReadInt("health"), 0, healthMax());
}
void Player::SetHealth(int value) {
    // The maximum is derived from several attributes: read once for both bounds.
    const int max = healthMax();
    const int old = Bound(ReadInt("health"), 0, max);
    const int clamped = Bound(value, 0, max);
    WriteInt("health", clamped);
    if (Attached()) PlayerHooks::Current().UpdateHealthBar(clamped - old);
}

int Player::mana() const {
    return Bound(ReadInt("mana"), 0, manaMax());
}
void Player::SetMana(int value) {
    WriteInt("mana", Bound(value, 0, manaMax()));
    if (Attached()) PlayerHooks::Current().RefreshManaBar();
}

#undef TAMARIND_PLAIN
#undef TAMARIND_BOUNDED
#undef TAMARIND_NOTICED
#undef TAMARIND_STORED

}  // namespace Tamarind::Data
