// Player's table of named properties: every attribute by its JSON key, with
// its reader and, where the attribute may be changed by rules, its writer.
#include "game/Data/Player.h"

namespace Tamarind::Data {

namespace {
// A value computed from others on every read.
template <auto Getter>
Property ComputedProperty(std::string name) {
    // Passing the getter alone gives a property without a writer, so a rule changes the value
    // through what it is computed from. Raising `body` from 10 to 11, for example, adds 50 to
    // `healthMax` as long as the result stays within 9999. The getter must work from the record
    // alone, because a reader receives nothing but the model; GetStoryCount() takes a district id
    // and therefore has no entry.
    Property p = MakeProperty<Getter>(std::move(name));
    // Set after MakeProperty has filled in the property, replacing the source it chose. The mark
    // separates a value with no entry of its own in the record, such as `dayOfWeek`, from one that
    // is merely read-only. `explodeBase` has no writer either, but it stays a plain MakeProperty
    // entry because it comes from one stored number: a stored 150 reads as 30.
    p.source = Property::Source::Computed;
    return p;
}

// A battle-time field, read and written without bounds.
template <int Player::*Field>
Property FieldProperty(std::string name) {
    // Filled in by hand, since a field has no getter and setter pair to build from. The member
    // pointer is a template argument, so each field gets its own pair of lambdas and neither has
    // to capture anything.
    Property p;
    p.name = std::move(name);
    // The value lives in the C++ object and not in the record's stored data. Writing it therefore
    // passes through no WriteInt, no Clamp and no notice, and what is set here does not appear
    // among the stored attributes. An attribute that has to be kept with the record belongs in a
    // MakeProperty entry with a setter instead.
    p.source = Property::Source::Field;
    // The cast is not checked at run time. It holds because these entries stand only in Player's
    // table, so the model passed in must be a Player; using an entry on another kind of Model
    // would be undefined behaviour. The writer below relies on the same rule.
    p.read = [](Model& m) -> PropertyValue { return static_cast<Player&>(m).*Field; };
    p.write = [](Model& m, const PropertyValue& v) {
        // Extras may be negative or large, because the limits are applied where they are used.
        // With an attack of 300, an `attackExtra` of -500 is stored as it is and attackCurrent()
        // returns 1. With a defense of 30, a `defenseExtra` of 60 leaves 100 - 30 - 60 = 10, which
        // defenseCurrent() lifts to 25. Clamping here as well would lose part of a bonus that a
        // later change is meant to take back.
        static_cast<Player&>(m).*Field = detail::ValueAs<int>(v);
    };
    return p;
}
}  // namespace

// One table serves all players: an entry holds no record, only functions that are handed one. To
// add an attribute, give its getter, its setter if rules may change it, and its name. The three
// must be matched by hand. Most accessors share the same int types, so pairing coreFist with
// SetCoreFinger would still compile and then write the wrong attribute, and a misspelt name would
// simply be a different property.
const PropertyTable& Player::PropertyTableOfPlayer() {
    // Built once, on the first call. Writers are the ordinary setters, so a write by name brings
    // their clamping, notices and bar updates with it: "mood" set to 130 stores 100. Reading back
    // may give another number than was written, as an "attackBase" of 5000 reads as 999. Order
    // matters where one attribute limits another. To go from 100 to 150 energy, write "energyMax"
    // first, or "energy" is cut to 100; likewise raise "healthBase" before "health". The day
    // counters depend on maxDay, which has no entry here.
    static const PropertyTable table{
        // identity
        MakeProperty<&Player::id>("id"), MakeProperty<&Player::name>("name"),
        MakeProperty<&Player::description>("description"), MakeProperty<&Player::title>("title"),
        MakeProperty<&Player::isNPC>("isNPC"), MakeProperty<&Player::ai>("ai"),
        MakeProperty<&Player::sprite, &Player::SetSprite>("sprite"),
        MakeProperty<&Player::socketId, &Player::SetSocketId>("socketId"),
        MakeProperty<&Player::saveIndex, &Player::SetSaveIndex>("saveIndex"),
        MakeProperty<&Player::endless, &Player::SetEndless>("endless"),
        MakeProperty<&Player::completed, &Player::SetCompleted>("completed"),
        MakeProperty<&Player::bundleVersion, &Player::SetBundleVersion>("bundleVersion"),
        MakeProperty<&Player::dataVersion, &Player::SetDataVersion>("dataVersion"),
        MakeProperty<&Player::time, &Player::SetTime>("time"),
        MakeProperty<&Player::serverTime, &Player::SetServerTime>("serverTime"),
        // calendar and day counters
        MakeProperty<&Player::day, &Player::SetDay>("day"),
        MakeProperty<&Player::daysHome, &Player::SetDaysHome>("daysHome"),
        MakeProperty<&Player::daysWork, &Player::SetDaysWork>("daysWork"),
        MakeProperty<&Player::daysLeave, &Player::SetDaysLeave>("daysLeave"),
        MakeProperty<&Player::daysLazy, &Player::SetDaysLazy>("daysLazy"),
        MakeProperty<&Player::daysForceHome, &Player::SetDaysForceHome>("daysForceHome"),
        MakeProperty<&Player::daysForceWork, &Player::SetDaysForceWork>("daysForceWork"),
        MakeProperty<&Player::daysNoCash, &Player::SetDaysNoCash>("daysNoCash"),
        MakeProperty<&Player::daysFullMood, &Player::SetDaysFullMood>("daysFullMood"),
        MakeProperty<&Player::daysFullFitness, &Player::SetDaysFullFitness>("daysFullFitness"),
        MakeProperty<&Player::daysFullWorkRelation, &Player::SetDaysFullWorkRelation>("daysFullWorkRelation"),
        MakeProperty<&Player::weekHomeEntertainment, &Player::SetWeekHomeEntertainment>(
            "weekHomeEntertainment"),
        MakeProperty<&Player::lastAction, &Player::SetLastAction>("lastAction"),
        MakeProperty<&Player::lastOfficeLeaveFailDay, &Player::SetLastOfficeLeaveFailDay>(
            "lastOfficeLeaveFailDay"),
        MakeProperty<&Player::workAssessmentFailureCount, &Player::SetWorkAssessmentFailureCount>(
            "workAssessmentFailureCount"),
        MakeProperty<&Player::officeLeaveFailureCount, &Player::SetOfficeLeaveFailureCount>(
            "officeLeaveFailureCount"),
        MakeProperty<&Player::lastIncidentId, &Player::SetLastIncidentId>("lastIncidentId"),
        MakeProperty<&Player::lastStoryId, &Player::SetLastStoryId>("lastStoryId"),
        ComputedProperty<&Player::dayOfWeek>("dayOfWeek"),
        ComputedProperty<&Player::dayOfMonth>("dayOfMonth"),
        ComputedProperty<&Player::dayOfYear>("dayOfYear"), ComputedProperty<&Player::week>("week"),
        ComputedProperty<&Player::month>("month"), ComputedProperty<&Player::year>("year"),
        // money
        MakeProperty<&Player::cash, &Player::SetCash>("cash"),
        MakeProperty<&Player::salary, &Player::SetSalary>("salary"),
        MakeProperty<&Player::penalty, &Player::SetPenalty>("penalty"),
        MakeProperty<&Player::rent, &Player::SetRent>("rent"),
        MakeProperty<&Player::transportation, &Player::SetTransportation>("transportation"),
        MakeProperty<&Player::household, &Player::SetHousehold>("household"),
        MakeProperty<&Player::utility, &Player::SetUtility>("utility"),
        ComputedProperty<&Player::dailySalary>("dailySalary"),
        // energy
        MakeProperty<&Player::energy, &Player::SetEnergy>("energy"),
        MakeProperty<&Player::energyMax, &Player::SetEnergyMax>("energyMax"),
        MakeProperty<&Player::energyRecoverRate, &Player::SetEnergyRecoverRate>("energyRecoverRate"),
        MakeProperty<&Player::energyRecoverDurationInSecond, &Player::SetEnergyRecoverDurationInSecond>(
            "energyRecoverDurationInSecond"),
        MakeProperty<&Player::energyAction, &Player::SetEnergyAction>("energyAction"),
        // life and career
        MakeProperty<&Player::mood, &Player::SetMood>("mood"),
        MakeProperty<&Player::fitness, &Player::SetFitness>("fitness"),
        MakeProperty<&Player::experience, &Player::SetExperience>("experience"),
        MakeProperty<&Player::exposure, &Player::SetExposure>("exposure"),
        MakeProperty<&Player::workExistence, &Player::SetWorkExistence>("workExistence"),
        MakeProperty<&Player::workExperience, &Player::SetWorkExperience>("workExperience"),
        MakeProperty<&Player::workRelation, &Player::SetWorkRelation>("workRelation"),
        MakeProperty<&Player::workPerformance, &Player::SetWorkPerformance>("workPerformance"),
        MakeProperty<&Player::workPosition, &Player::SetWorkPosition>("workPosition"),
        MakeProperty<&Player::workMeetingExtra, &Player::SetWorkMeetingExtra>("workMeetingExtra"),
        MakeProperty<&Player::workDealingExtra, &Player::SetWorkDealingExtra>("workDealingExtra"),
        MakeProperty<&Player::workPresentationExtra, &Player::SetWorkPresentationExtra>(
            "workPresentationExtra"),
        MakeProperty<&Player::workPracticeExtra, &Player::SetWorkPracticeExtra>("workPracticeExtra"),
        MakeProperty<&Player::strength, &Player::SetStrength>("strength"),
        MakeProperty<&Player::body, &Player::SetBody>("body"),
        MakeProperty<&Player::speed, &Player::SetSpeed>("speed"),
        MakeProperty<&Player::mind, &Player::SetMind>("mind"),
        MakeProperty<&Player::luck, &Player::SetLuck>("luck"),
        ComputedProperty<&Player::moodDeducted>("moodDeducted"),
        ComputedProperty<&Player::workExperiencePercent>("workExperiencePercent"),
        // per-career rule amounts, stored without bounds
        MakeProperty<&Player::existenceOfficeAction, &Player::SetExistenceOfficeAction>(
            "existenceOfficeAction"),
        MakeProperty<&Player::existenceOfficeHea, &Player::SetExistenceOfficeHea>("existenceOfficeHea"),
        MakeProperty<&Player::healthPercentOfficeHea, &Player::SetHealthPercentOfficeHea>(
            "healthPercentOfficeHea"),
        MakeProperty<&Player::existenceOfficeIncident, &Player::SetExistenceOfficeIncident>(
            "existenceOfficeIncident"),
        MakeProperty<&Player::moodOfficeEntertain, &Player::SetMoodOfficeEntertain>("moodOfficeEntertain"),
        MakeProperty<&Player::moodOfficeTask, &Player::SetMoodOfficeTask>("moodOfficeTask"),
        MakeProperty<&Player::moodBattleVictory, &Player::SetMoodBattleVictory>("moodBattleVictory"),
        MakeProperty<&Player::moodBattleDefeat, &Player::SetMoodBattleDefeat>("moodBattleDefeat"),
        MakeProperty<&Player::workRelationOfficeSocial, &Player::SetWorkRelationOfficeSocial>(
            "workRelationOfficeSocial"),
        MakeProperty<&Player::workRelationOfficeLeave, &Player::SetWorkRelationOfficeLeave>(
            "workRelationOfficeLeave"),
        MakeProperty<&Player::workPerformanceOfficeLeave, &Player::SetWorkPerformanceOfficeLeave>(
            "workPerformanceOfficeLeave"),
        MakeProperty<&Player::workPerformanceOfficeAssessment, &Player::SetWorkPerformanceOfficeAssessment>(
            "workPerformanceOfficeAssessment"),
        MakeProperty<&Player::fitnessAction, &Player::SetFitnessAction>("fitnessAction"),
        MakeProperty<&Player::fitnessHomeRest, &Player::SetFitnessHomeRest>("fitnessHomeRest"),
        MakeProperty<&Player::fitnessBattleVictory, &Player::SetFitnessBattleVictory>("fitnessBattleVictory"),
        MakeProperty<&Player::fitnessBattleDefeat, &Player::SetFitnessBattleDefeat>("fitnessBattleDefeat"),
        MakeProperty<&Player::maxOfficeTasks, &Player::SetMaxOfficeTasks>("maxOfficeTasks"),
        MakeProperty<&Player::healthMinPercentOnBattleFinish, &Player::SetHealthMinPercentOnBattleFinish>(
            "healthMinPercentOnBattleFinish"),
        MakeProperty<&Player::entertainmentMovieLimit, &Player::SetEntertainmentMovieLimit>(
            "entertainmentMovieLimit"),
        // foundation levels
        MakeProperty<&Player::coreStyle, &Player::SetCoreStyle>("coreStyle"),
        MakeProperty<&Player::coreSpell, &Player::SetCoreSpell>("coreSpell"),
        MakeProperty<&Player::coreFoundation, &Player::SetCoreFoundation>("coreFoundation"),
        MakeProperty<&Player::coreFighting, &Player::SetCoreFighting>("coreFighting"),
        MakeProperty<&Player::coreTackle, &Player::SetCoreTackle>("coreTackle"),
        MakeProperty<&Player::coreTolerance, &Player::SetCoreTolerance>("coreTolerance"),
        MakeProperty<&Player::coreProtection, &Player::SetCoreProtection>("coreProtection"),
        MakeProperty<&Player::coreQuickness, &Player::SetCoreQuickness>("coreQuickness"),
        MakeProperty<&Player::coreSensitivity, &Player::SetCoreSensitivity>("coreSensitivity"),
        MakeProperty<&Player::coreFightingMax, &Player::SetCoreFightingMax>("coreFightingMax"),
        MakeProperty<&Player::coreTackleMax, &Player::SetCoreTackleMax>("coreTackleMax"),
        MakeProperty<&Player::coreToleranceMax, &Player::SetCoreToleranceMax>("coreToleranceMax"),
        MakeProperty<&Player::coreProtectionMax, &Player::SetCoreProtectionMax>("coreProtectionMax"),
        MakeProperty<&Player::coreQuicknessMax, &Player::SetCoreQuicknessMax>("coreQuicknessMax"),
        MakeProperty<&Player::coreSensitivityMax, &Player::SetCoreSensitivityMax>("coreSensitivityMax"),
        MakeProperty<&Player::coreFist, &Player::SetCoreFist>("coreFist"),
        MakeProperty<&Player::coreFinger, &Player::SetCoreFinger>("coreFinger"),
        MakeProperty<&Player::coreKick, &Player::SetCoreKick>("coreKick"),
        MakeProperty<&Player::coreBlade, &Player::SetCoreBlade>("coreBlade"),
        MakeProperty<&Player::coreSpear, &Player::SetCoreSpear>("coreSpear"),
        MakeProperty<&Player::coreHidden, &Player::SetCoreHidden>("coreHidden"),
        MakeProperty<&Player::coreBreath, &Player::SetCoreBreath>("coreBreath"),
        // fighting values
        MakeProperty<&Player::healthBase, &Player::SetHealthBase>("healthBase"),
        MakeProperty<&Player::manaBase, &Player::SetManaBase>("manaBase"),
        MakeProperty<&Player::attackBase, &Player::SetAttackBase>("attackBase"),
        MakeProperty<&Player::tackleBase, &Player::SetTackleBase>("tackleBase"),
        MakeProperty<&Player::defenseBase>("defenseBase"), MakeProperty<&Player::shieldBase>("shieldBase"),
        MakeProperty<&Player::dodgeBase>("dodgeBase"), MakeProperty<&Player::hitrateBase>("hitrateBase"),
        MakeProperty<&Player::explodeBase>("explodeBase"),
        MakeProperty<&Player::healthRecoverExtra, &Player::SetHealthRecoverExtra>("healthRecoverExtra"),
        MakeProperty<&Player::battleExperiencePercentExtra, &Player::SetBattleExperiencePercentExtra>(
            "battleExperiencePercentExtra"),
        ComputedProperty<&Player::healthMax>("healthMax"),
        ComputedProperty<&Player::healthLost>("healthLost"), ComputedProperty<&Player::manaMax>("manaMax"),
        ComputedProperty<&Player::attackWithoutMood>("attackWithoutMood"),
        ComputedProperty<&Player::attack>("attack"), ComputedProperty<&Player::defense>("defense"),
        ComputedProperty<&Player::shield>("shield"), ComputedProperty<&Player::dodge>("dodge"),
        ComputedProperty<&Player::hitrate>("hitrate"), ComputedProperty<&Player::explode>("explode"),
        ComputedProperty<&Player::tackle>("tackle"),
        ComputedProperty<&Player::attackCurrent>("attackCurrent"),
        ComputedProperty<&Player::defenseCurrent>("defenseCurrent"),
        ComputedProperty<&Player::shieldCurrent>("shieldCurrent"),
        ComputedProperty<&Player::dodgeCurrent>("dodgeCurrent"),
        ComputedProperty<&Player::hitrateCurrent>("hitrateCurrent"),
        MakeProperty<&Player::health, &Player::SetHealth>("health"),
        MakeProperty<&Player::mana, &Player::SetMana>("mana"),
        // possessions
        ComputedProperty<&Player::spellsLevelTotal>("spellsLevelTotal"),
        MakeProperty<&Player::equipmentCapacity, &Player::SetEquipmentCapacity>("equipmentCapacity"),
        ComputedProperty<&Player::equipmentAmount>("equipmentAmount"),
        ComputedProperty<&Player::GetEquipmentCount>("GetEquipmentCount"),
        ComputedProperty<&Player::GetBookCount>("GetBookCount"),
        ComputedProperty<&Player::GetChallengeCount>("GetChallengeCount"),
        ComputedProperty<&Player::GetIncidentCount>("GetIncidentCount"),
        // battle-time values
        FieldProperty<&Player::round>("round"), FieldProperty<&Player::lastCellAction>("lastCellAction"),
        FieldProperty<&Player::attackExtra>("attackExtra"),
        FieldProperty<&Player::defenseExtra>("defenseExtra"),
        FieldProperty<&Player::shieldExtra>("shieldExtra"), FieldProperty<&Player::dodgeExtra>("dodgeExtra"),
        FieldProperty<&Player::hitrateExtra>("hitrateExtra"),
        FieldProperty<&Player::explodeCurrent>("explodeCurrent"),
        FieldProperty<&Player::explodeExtra>("explodeExtra"),
        FieldProperty<&Player::tackleCurrent>("tackleCurrent"),
        FieldProperty<&Player::tackleExtra>("tackleExtra")};
    // The table lasts until the program ends, so callers may hold on to the reference or to
    // entries in it.
    return table;
}

// Gives access to the table from a record at hand. The pointer is never null, is the same for
// every Player and is not the caller's to delete. Since the entries take the record as an
// argument, pass them the record that is to be read or changed; the table itself does not remember
// which one it was asked through.
const PropertyTable* Player::Properties() const {
    return &PropertyTableOfPlayer();
}

}  // namespace Tamarind::Data
