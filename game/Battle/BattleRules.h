#pragma once

#include <cstdint>
#include <string>

namespace Tamarind::Data {
class Player;
}

// The battle's fixed numbers: the plain attack, the nets of hit and dodge,
// what a battle leaves in the local fighter's record, and the diagnostic report.
class BattleRules {
public:
    // v = attack x explode / 100 in single precision, rounded (ties to even);
    // damage = max(v / 3, v + defense% + shield% - 200).
    static int PlainAttackDamage(int attackCurrent, int explodeCurrent, int defenseCurrent,
                                 int shieldCurrent);
    // Each the difference one way, limited to 0...85.
    static int HitNet(int hitrateCurrent, int dodgeCurrent);
    static int DodgeNet(int hitrateCurrent, int dodgeCurrent);
    // The experience a victory earns, and the number its notice shows.
    static int64_t VictoryExperience(int mind, int battleExperiencePercentExtra, int opponentExperience);
    static int64_t ShownExperience(int mind, int opponentExperience);

    // Exposure, the opponent's counters "opponents.<id>_", mood, fitness and,
    // on victory, experience.
    static void Settle(Tamarind::Data::Player& me, const Tamarind::Data::Player& opponent, bool victory);

    // The diagnostic report of the battle's state.
    static std::string Report(int round, int turn, bool selfSide, const Tamarind::Data::Player* self,
                              const Tamarind::Data::Player* opponent);
};
