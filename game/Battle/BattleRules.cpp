/*
 * Works out what attacks and battles are worth, keeping no state of its own. The damage, net and
 * experience functions take plain integers and return a number. Settle writes a finished battle
 * into the local fighter, using VictoryExperience for a win, and Report only reads the fighters to
 * build its text.
 */
#include "game/Battle/BattleRules.h"

#include <algorithm>
#include <cstdint>

#include "engine/math/Arith.h"
#include "game/Data/Player.h"

using Tamarind::Data::Player;

int BattleRules::PlainAttackDamage(int attackCurrent, int explodeCurrent, int defenseCurrent,
                                   int shieldCurrent) {
    const float raw = static_cast<float>(attackCurrent) * static_cast<float>(explodeCurrent) / 100.0f;
    const int v = engine::RoundToInt(raw);
    // Defense and shield of 100 each leave v as it is, and every point below takes one off. Attack
    // 60 with explode 150 gives v = 90; defense and shield of 80 each make 90 + 160 - 200 = 50,
    // while 50 and 60 would make 0, so the floor of 90 / 3 = 30 holds.
    return std::max(v / 3, v + defenseCurrent + shieldCurrent - 200);
}

// HitNet and DodgeNet mirror each other, so at most one is above zero: hit rate 120 against dodge
// 90 gives 30 and 0.
int BattleRules::HitNet(int hitrateCurrent, int dodgeCurrent) {
    return std::clamp(hitrateCurrent - dodgeCurrent, 0, 85);
}

int BattleRules::DodgeNet(int hitrateCurrent, int dodgeCurrent) {
    return std::clamp(dodgeCurrent - hitrateCurrent, 0, 85);
}

int64_t BattleRules::VictoryExperience(int mind, int battleExperiencePercentExtra, int opponentExperience) {
    // The division is done twice, each time dropping the fraction. Mind 20, extra 10 and
    // experience 33 give 3960 / 100 = 39, then 4290 / 100 = 42; a single division at the end would
    // give 43.
    const int64_t scaled = (int64_t{mind} + 100) * opponentExperience / 100;
    return (int64_t{battleExperiencePercentExtra} + 100) * scaled / 100;
}

// The notice's (mind x 0.01 + 1) x experience, taken in exact arithmetic: a
// float product (359.99997 for mind 20 and 300) would show one less than a
// victory without extra percent earns.
int64_t BattleRules::ShownExperience(int mind, int opponentExperience) {
    return (int64_t{mind} + 100) * opponentExperience / 100;
}

// Adds to the stored values on each call, so a battle must be settled just once.
void BattleRules::Settle(Player& me, const Player& opponent, bool victory) {
    me.SetExposure(me.exposure() + 1);
    // The underscore belongs to the key: id "7" counts under "opponents.7_.count".
    const std::string entry = "opponents." + opponent.id() + "_";
    me.Set(entry + ".id", opponent.id());
    me.Set(entry + ".count", me.Get<int>(entry + ".count") + 1);
    if (victory) {
        me.SetMood(me.mood() + me.moodBattleVictory());
        const int64_t gain =
            VictoryExperience(me.mind(), me.battleExperiencePercentExtra(), opponent.experience());
        // The sum is taken in 64 bits and limited before the cast, so a huge gain stops at
        // INT32_MAX instead of wrapping.
        me.SetExperience(static_cast<int>(std::clamp<int64_t>(me.experience() + gain, INT32_MIN, INT32_MAX)));
        me.SetFitness(me.fitness() + me.fitnessBattleVictory());
        me.Set(entry + ".victory", me.Get<int>(entry + ".victory") + 1);
    } else {
        me.SetMood(me.mood() + me.moodBattleDefeat());
        me.SetFitness(me.fitness() + me.fitnessBattleDefeat());
        me.Set(entry + ".defeated", me.Get<int>(entry + ".defeated") + 1);
    }
}

std::string BattleRules::Report(int round, int turn, bool selfSide, const Player* self,
                                const Player* opponent) {
    std::string text = "BattleReport:\nRound " + std::to_string(round) + ",Turn " + std::to_string(turn) +
                       ",SelfSide: " + (selfSide ? "True" : "False");
    // Every row leaves its last bracket open for whatever follows to close: the next row, the
    // opponent's block (`first` false) or the final return. A new row must keep to this.
    auto fighter = [&text](const char* who, const Player& p, bool first) {
        const std::string w = who;
        auto n = [](int v) { return std::to_string(v); };
        text += (first ? "\n" : ")\n") + w + ": Round " + n(p.round);
        text += "\n" + w + ": HP(" + n(p.health()) + "/" + n(p.healthMax()) + ") MP(" + n(p.mana()) + "/" +
                n(p.manaMax());
        text += ")\n" + w + ": Attack(" + n(p.attack()) + "+" + n(p.attackExtra) + ") Explode(" +
                n(p.explode()) + "+" + n(p.explodeExtra);
        text += ")\n" + w + ": Defense(" + n(p.defense()) + "+" + n(p.defenseExtra) + ") Shield(" +
                n(p.shield()) + "+" + n(p.shieldExtra);
        text += ")\n" + w + ": Dodge(" + n(p.dodge()) + "+" + n(p.dodgeExtra) + ") Hitrate(" +
                n(p.hitrate()) + "+" + n(p.hitrateExtra);
        text += ")\n" + w + ": Tackle(" + n(p.tackle()) + "+" + n(p.tackleExtra) + "+" + n(p.tackleCurrent) +
                ") LastAction(" + n(p.lastCellAction);
    };
    if (self) fighter("Player", *self, true);
    if (opponent) fighter("Opponent", *opponent, false);
    return text + ")";
}
