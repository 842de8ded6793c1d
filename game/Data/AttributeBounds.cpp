#include "game/Data/AttributeBounds.h"

#include <algorithm>
#include <string>

namespace Tamarind::Data {

namespace {
constexpr int64_t kMoney = 999999999;
constexpr int64_t kMaxDay = 1800;

struct Entry {
    const char* name;
    int64_t low;
    int64_t high;
};
const Entry kBounds[] = {
    {"day", 1, kMaxDay},
    {"daysHome", 0, kMaxDay},
    {"daysWork", 0, kMaxDay},
    {"daysLeave", 0, kMaxDay},
    {"daysLazy", 0, kMaxDay},
    {"daysForceHome", 0, kMaxDay},
    {"daysForceWork", 0, kMaxDay},
    {"daysNoCash", 0, kMaxDay},
    {"daysFullMood", 0, kMaxDay},
    {"daysFullFitness", 0, kMaxDay},
    {"daysFullWorkRelation", 0, kMaxDay},
    {"weekHomeEntertainment", 0, kMaxDay},
    {"lastAction", 0, 99},
    {"cash", -kMoney, kMoney},
    {"salary", 0, kMoney},
    {"penalty", 0, kMoney},
    {"rent", 0, kMoney},
    {"transportation", 0, kMoney},
    {"household", 0, kMoney},
    {"utility", 0, kMoney},
    {"energyMax", 0, 9999},
    {"energyRecoverRate", 0, 100},
    {"energyRecoverDurationInSecond", 10, 600},
    {"mood", 0, 100},
    {"fitness", 0, 100},
    {"workRelation", 0, 100},
    {"workExistence", 0, 100},
    {"workPerformance", 0, 100},
    {"workExperience", 0, 9999},
    {"experience", 0, 999999},
    {"exposure", 0, 500},
    {"strength", 0, 40},
    {"body", 0, 40},
    {"speed", 0, 40},
    {"mind", 0, 40},
    {"luck", 0, 40},
    {"workMeetingExtra", 0, 100},
    {"workDealingExtra", 0, 100},
    {"workPresentationExtra", 0, 100},
    {"workPracticeExtra", 0, 100},
    {"coreStyle", 0, 3},
    {"coreSpell", 0, 5},
    {"coreFoundation", 0, 2},
    {"coreFighting", 0, 20},
    {"coreTackle", 0, 20},
    {"coreTolerance", 0, 20},
    {"coreProtection", 0, 20},
    {"coreQuickness", 0, 20},
    {"coreSensitivity", 0, 20},
    {"coreFightingMax", 0, 20},
    {"coreTackleMax", 0, 20},
    {"coreToleranceMax", 0, 20},
    {"coreProtectionMax", 0, 20},
    {"coreQuicknessMax", 0, 20},
    {"coreSensitivityMax", 0, 20},
    {"coreFist", 1, 10},
    {"coreFinger", 1, 10},
    {"coreKick", 1, 10},
    {"coreBlade", 1, 10},
    {"coreSpear", 1, 10},
    {"coreHidden", 1, 10},
    {"coreBreath", 1, 10},
    {"healthBase", 0, 9999},
    {"manaBase", 0, 9999},
    {"attackBase", 0, 9999},
    {"tackleBase", 0, 9999},
    {"healthRecoverExtra", 0, 9999},
    {"battleExperiencePercentExtra", 0, 100},
    {"ai", 0, 3},
};

const char* const kDerived[] = {"dayOfWeek",
                                "dayOfMonth",
                                "dayOfYear",
                                "week",
                                "month",
                                "year",
                                "dailySalary",
                                "moodDeducted",
                                "workExperiencePercent",
                                "healthMax",
                                "healthLost",
                                "manaMax",
                                "attackWithoutMood",
                                "attack",
                                "defense",
                                "shield",
                                "dodge",
                                "hitrate",
                                "explode",
                                "tackle",
                                "attackCurrent",
                                "defenseCurrent",
                                "shieldCurrent",
                                "dodgeCurrent",
                                "hitrateCurrent",
                                "spellsLevelTotal",
                                "equipmentAmount",
                                "GetEquipmentCount",
                                "GetBookCount",
                                "GetChallengeCount",
                                "GetIncidentCount",
                                "round",
                                "lastCellAction",
                                "attackExtra",
                                "defenseExtra",
                                "shieldExtra",
                                "dodgeExtra",
                                "hitrateExtra",
                                "explodeCurrent",
                                "explodeExtra",
                                "tackleCurrent",
                                "tackleExtra"};
}  // namespace

std::optional<AttributeBounds::Range> AttributeBounds::Of(std::string_view attribute, int highestPosition) {
    if (attribute == "workPosition") return Range{0, highestPosition};
    for (const Entry& entry : kBounds)
        if (attribute == entry.name) return Range{entry.low, entry.high};
    return std::nullopt;
}

bool AttributeBounds::IsDerived(std::string_view attribute) {
    return std::any_of(std::begin(kDerived), std::end(kDerived),
                       [&](const char* name) { return attribute == name; });
}

}  // namespace Tamarind::Data
