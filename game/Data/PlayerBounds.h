#pragma once

#include <cstddef>
#include <iterator>
#include <limits>
#include <span>
#include <string_view>

namespace Tamarind::Data {

// The range one attribute's writer clamps it to.
struct PlayerBound {
    // Where the upper end comes from: `high` itself, or a value of the running game.
    enum class Upper { Fixed, MaxDay, HighestPosition };
    std::string_view name;
    int low;
    int high;
    Upper upper = Upper::Fixed;
};

// The bounds of Player's attributes as data: the writers clamp to these, and
// the content check holds stored and set values to the same. Energy, health
// and mana are bounded by their own maximum attributes and are not listed.
class PlayerBounds {
public:
    static constexpr int kMoneyMax = 999999999;
    static constexpr int kBaseMax = 9999;
    // The day cap of a career that is not endless.
    static constexpr int kNormalMaxDay = 1800;

    static constexpr std::span<const PlayerBound> All() { return kTable; }
    static constexpr const PlayerBound* Find(std::string_view name) {
        const std::size_t index = IndexOf(name);
        return index < std::size(kTable) ? &kTable[index] : nullptr;
    }
    // For the writers: an attribute without an entry does not compile.
    static consteval PlayerBound Of(std::string_view name) {
        const std::size_t index = IndexOf(name);
        if (index == std::size(kTable)) throw "the attribute has no entry in PlayerBounds";
        return kTable[index];
    }

private:
    // An index, not a pointer: the sanitizer build cannot compare pointers in constant expressions.
    static constexpr std::size_t IndexOf(std::string_view name) {
        std::size_t index = 0;
        while (index < std::size(kTable) && kTable[index].name != name) ++index;
        return index;
    }

    using Upper = PlayerBound::Upper;
    static constexpr int kDays = 0;  // the upper end is Player::maxDay
    static constexpr PlayerBound kTable[] = {
        // calendar and day counters
        {"day", 1, kDays, Upper::MaxDay},
        {"daysHome", 0, kDays, Upper::MaxDay},
        {"daysWork", 0, kDays, Upper::MaxDay},
        {"daysLeave", 0, kDays, Upper::MaxDay},
        {"daysLazy", 0, kDays, Upper::MaxDay},
        {"daysForceHome", 0, kDays, Upper::MaxDay},
        {"daysForceWork", 0, kDays, Upper::MaxDay},
        {"daysNoCash", 0, kDays, Upper::MaxDay},
        {"daysFullMood", 0, kDays, Upper::MaxDay},
        {"daysFullFitness", 0, kDays, Upper::MaxDay},
        {"daysFullWorkRelation", 0, kDays, Upper::MaxDay},
        {"weekHomeEntertainment", 0, kDays, Upper::MaxDay},
        {"lastAction", 0, 99},
        // money: debt has no floor
        {"cash", std::numeric_limits<int>::min(), kMoneyMax},
        {"salary", 0, kMoneyMax},
        {"penalty", 0, kMoneyMax},
        {"rent", 0, kMoneyMax},
        {"transportation", 0, kMoneyMax},
        {"household", 0, kMoneyMax},
        {"utility", 0, kMoneyMax},
        // energy
        {"energyMax", 0, kBaseMax},
        {"energyRecoverRate", 0, 100},
        {"energyRecoverDurationInSecond", 10, 600},
        // life and career
        {"mood", 0, 100},
        {"fitness", 0, 100},
        {"workRelation", 0, 100},
        {"workExistence", 0, 100},
        {"workPerformance", 0, 100},
        {"workExperience", 0, 9999},
        {"experience", 0, 999999},
        {"exposure", 0, 500},
        {"workPosition", 0, 0, Upper::HighestPosition},
        {"strength", 0, 40},
        {"body", 0, 40},
        {"speed", 0, 40},
        {"mind", 0, 40},
        {"luck", 0, 40},
        {"workMeetingExtra", 0, 100},
        {"workDealingExtra", 0, 100},
        {"workPresentationExtra", 0, 100},
        {"workPracticeExtra", 0, 100},
        // foundation levels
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
        // fighting values
        {"healthBase", 0, kBaseMax},
        {"manaBase", 0, kBaseMax},
        {"attackBase", 0, kBaseMax},
        {"tackleBase", 0, kBaseMax},
        {"healthRecoverExtra", 0, kBaseMax},
        {"battleExperiencePercentExtra", 0, 100},
    };
};

}  // namespace Tamarind::Data
