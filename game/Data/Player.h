#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/Data/Character.h"
#include "game/Data/District.h"
#include "game/Data/Foundation.h"
#include "game/Data/Model.h"
#include "game/Data/Spell.h"
#include "game/Data/Style.h"

namespace engine::ui {
class Node;
}
namespace Tamarind::Controller {
class GameController;
}

namespace Tamarind::Data {

struct PlayerBound;

// The record of a career, and of a non-player opponent. Its JSON object,
// serialised, is the save. Every attribute is a named property (see
// Properties()), so the rule engine's reads and writes run the same readers
// and writers, with the same bounds and notices, as direct calls.
//
// Writers clamp to each attribute's bounds. While the record is attached to
// the running game (`gameController` set), a writer whose value changes
// raises its notice on the day-end queue and updates the day screen's bars,
// both through PlayerHooks.
class Player : public Model {
public:
    Player() = default;
    explicit Player(NodePtr node) : Model(std::move(node)) {}

    // ---- creation and save slots ----

    // The save of a slot; a record without node when the slot is empty, does
    // not parse or is not a JSON object (the slot's text is left untouched).
    static Player FromSlot(int saveIndex, bool endless = false);
    // A new career: a deep copy of the character's record in slot `saveIndex`.
    static Player FromCharacter(const Character& character, int saveIndex);
    // "save_" + the slot with at least three digits (+ "_endless").
    static std::string SlotKey(int saveIndex, bool endless = false);
    // Whether the slot's key holds anything, readable or not.
    static bool SlotTaken(int saveIndex, bool endless = false);
    // Stamps the content and application versions and stores the record
    // under its slot's key. Does nothing for a record that is not a JSON
    // object with at least one member. False (logged) when the store did not
    // take it: the slot and its history keep what they held.
    bool Save();

    // The application version written to `bundleVersion`; set by the app.
    static inline std::string applicationVersion = "0.1.0";

    const PropertyTable* Properties() const override;
    static const PropertyTable& PropertyTableOfPlayer();

    // Signed difference text "+#;-#;0": +15, -3, 0.
    static std::string SignedDifference(int64_t difference);

    // ---- identity ----
    std::string id() const;
    std::string name() const;
    std::string description() const;
    std::string title() const;
    bool isNPC() const;
    int ai() const;
    std::string sprite() const;
    void SetSprite(const std::string& value);
    std::string socketId() const;
    void SetSocketId(const std::string& value);
    int saveIndex() const;
    void SetSaveIndex(int value);
    bool endless() const;
    void SetEndless(bool value);
    bool completed() const;
    void SetCompleted(bool value);
    std::string bundleVersion() const;
    void SetBundleVersion(const std::string& value);
    int dataVersion() const;
    void SetDataVersion(int value);
    int time() const;
    void SetTime(int value);
    int serverTime() const;
    void SetServerTime(int value);

    // ---- calendar and day counters ----
    int day() const;
    void SetDay(int value);
    int daysHome() const;
    void SetDaysHome(int value);
    int daysWork() const;
    void SetDaysWork(int value);
    int daysLeave() const;
    void SetDaysLeave(int value);
    int daysLazy() const;
    void SetDaysLazy(int value);
    int daysForceHome() const;
    void SetDaysForceHome(int value);
    int daysForceWork() const;
    void SetDaysForceWork(int value);
    int daysNoCash() const;
    void SetDaysNoCash(int value);
    int daysFullMood() const;
    void SetDaysFullMood(int value);
    int daysFullFitness() const;
    void SetDaysFullFitness(int value);
    int daysFullWorkRelation() const;
    void SetDaysFullWorkRelation(int value);
    int weekHomeEntertainment() const;
    void SetWeekHomeEntertainment(int value);
    int lastAction() const;
    void SetLastAction(int value);
    int lastOfficeLeaveFailDay() const;
    void SetLastOfficeLeaveFailDay(int value);
    int workAssessmentFailureCount() const;
    void SetWorkAssessmentFailureCount(int value);
    int officeLeaveFailureCount() const;
    void SetOfficeLeaveFailureCount(int value);
    std::string lastIncidentId() const;
    void SetLastIncidentId(const std::string& value);
    std::string lastStoryId() const;
    void SetLastStoryId(const std::string& value);

    // Day 1 is Wednesday the 1st of month 9, year 1; 30-day months, 360-day years.
    int dayOfWeek() const;  // 0 Sunday ... 6 Saturday
    int dayOfMonth() const;
    int dayOfYear() const;
    int week() const;
    int month() const;
    int year() const;

    // ---- money ----
    int cash() const;
    void SetCash(int value);
    int salary() const;
    void SetSalary(int value);
    int penalty() const;
    void SetPenalty(int value);
    int rent() const;
    void SetRent(int value);
    int transportation() const;
    void SetTransportation(int value);
    int household() const;
    void SetHousehold(int value);
    int utility() const;
    void SetUtility(int value);
    int dailySalary() const;

    // ---- energy: the current value is the device-wide preference "energy" ----
    int energy() const;
    void SetEnergy(int value);
    int energyMax() const;
    void SetEnergyMax(int value);
    int energyRecoverRate() const;
    void SetEnergyRecoverRate(int value);
    int energyRecoverDurationInSecond() const;
    void SetEnergyRecoverDurationInSecond(int value);
    int energyAction() const;
    void SetEnergyAction(int value);

    // ---- life and career ----
    int mood() const;
    void SetMood(int value);
    int fitness() const;
    void SetFitness(int value);
    int experience() const;
    void SetExperience(int value);
    int exposure() const;
    void SetExposure(int value);
    int workExistence() const;
    void SetWorkExistence(int value);
    int workExperience() const;
    void SetWorkExperience(int value);
    int workRelation() const;
    void SetWorkRelation(int value);
    int workPerformance() const;
    void SetWorkPerformance(int value);
    int workPosition() const;
    void SetWorkPosition(int value);
    int workMeetingExtra() const;
    void SetWorkMeetingExtra(int value);
    int workDealingExtra() const;
    void SetWorkDealingExtra(int value);
    int workPresentationExtra() const;
    void SetWorkPresentationExtra(int value);
    int workPracticeExtra() const;
    void SetWorkPracticeExtra(int value);
    int strength() const;
    void SetStrength(int value);
    int body() const;
    void SetBody(int value);
    int speed() const;
    void SetSpeed(int value);
    int mind() const;
    void SetMind(int value);
    int luck() const;
    void SetLuck(int value);
    int moodDeducted() const;
    int workExperiencePercent() const;

    // ---- per-career rule amounts, stored without bounds ----
    int existenceOfficeAction() const;
    void SetExistenceOfficeAction(int value);
    int existenceOfficeHea() const;
    void SetExistenceOfficeHea(int value);
    int healthPercentOfficeHea() const;
    void SetHealthPercentOfficeHea(int value);
    int existenceOfficeIncident() const;
    void SetExistenceOfficeIncident(int value);
    int moodOfficeEntertain() const;
    void SetMoodOfficeEntertain(int value);
    int moodOfficeTask() const;
    void SetMoodOfficeTask(int value);
    int moodBattleVictory() const;
    void SetMoodBattleVictory(int value);
    int moodBattleDefeat() const;
    void SetMoodBattleDefeat(int value);
    int workRelationOfficeSocial() const;
    void SetWorkRelationOfficeSocial(int value);
    int workRelationOfficeLeave() const;
    void SetWorkRelationOfficeLeave(int value);
    int workPerformanceOfficeLeave() const;
    void SetWorkPerformanceOfficeLeave(int value);
    int workPerformanceOfficeAssessment() const;
    void SetWorkPerformanceOfficeAssessment(int value);
    int fitnessAction() const;
    void SetFitnessAction(int value);
    int fitnessHomeRest() const;
    void SetFitnessHomeRest(int value);
    int fitnessBattleVictory() const;
    void SetFitnessBattleVictory(int value);
    int fitnessBattleDefeat() const;
    void SetFitnessBattleDefeat(int value);
    int maxOfficeTasks() const;
    void SetMaxOfficeTasks(int value);
    int healthMinPercentOnBattleFinish() const;
    void SetHealthMinPercentOnBattleFinish(int value);
    int entertainmentMovieLimit() const;
    void SetEntertainmentMovieLimit(int value);

    // ---- foundation levels ----
    int coreStyle() const;
    void SetCoreStyle(int value);
    int coreSpell() const;
    void SetCoreSpell(int value);
    int coreFoundation() const;
    void SetCoreFoundation(int value);
    int coreFighting() const;
    void SetCoreFighting(int value);
    int coreTackle() const;
    void SetCoreTackle(int value);
    int coreTolerance() const;
    void SetCoreTolerance(int value);
    int coreProtection() const;
    void SetCoreProtection(int value);
    int coreQuickness() const;
    void SetCoreQuickness(int value);
    int coreSensitivity() const;
    void SetCoreSensitivity(int value);
    int coreFightingMax() const;
    void SetCoreFightingMax(int value);
    int coreTackleMax() const;
    void SetCoreTackleMax(int value);
    int coreToleranceMax() const;
    void SetCoreToleranceMax(int value);
    int coreProtectionMax() const;
    void SetCoreProtectionMax(int value);
    int coreQuicknessMax() const;
    void SetCoreQuicknessMax(int value);
    int coreSensitivityMax() const;
    void SetCoreSensitivityMax(int value);
    // The weapon levels read at least 1.
    int coreFist() const;
    void SetCoreFist(int value);
    int coreFinger() const;
    void SetCoreFinger(int value);
    int coreKick() const;
    void SetCoreKick(int value);
    int coreBlade() const;
    void SetCoreBlade(int value);
    int coreSpear() const;
    void SetCoreSpear(int value);
    int coreHidden() const;
    void SetCoreHidden(int value);
    int coreBreath() const;
    void SetCoreBreath(int value);

    // ---- fighting values ----
    int healthBase() const;
    void SetHealthBase(int value);
    int manaBase() const;
    void SetManaBase(int value);
    int attackBase() const;  // at most 999
    void SetAttackBase(int value);
    int tackleBase() const;  // at most 999
    void SetTackleBase(int value);
    int defenseBase() const;
    int shieldBase() const;
    int dodgeBase() const;
    int hitrateBase() const;
    int explodeBase() const;
    int healthRecoverExtra() const;
    void SetHealthRecoverExtra(int value);
    int battleExperiencePercentExtra() const;
    void SetBattleExperiencePercentExtra(int value);

    int healthMax() const;
    int healthLost() const;
    int manaMax() const;
    int attackWithoutMood() const;
    int attack() const;
    int defense() const;
    int shield() const;
    int dodge() const;
    int hitrate() const;
    int explode() const;
    int tackle() const;
    int attackCurrent() const;
    int defenseCurrent() const;  // percent of damage taken, 25...100
    int shieldCurrent() const;   // 25...100
    int dodgeCurrent() const;
    int hitrateCurrent() const;

    int health() const;
    void SetHealth(int value);
    int mana() const;
    void SetMana(int value);

    // ---- possessions ----

    // Fresh views over the content records of the owned styles and spells, in
    // entry order, with the entry's level and flags; unknown ids are skipped.
    std::vector<Style> styles() const;
    std::vector<Spell> spells() const;
    int spellsLevelTotal() const;

    int GetStyleLevel(const Style& style) const;
    bool GetStyleIsStrike(const Style& style) const;
    bool GetStyleSelected(const Style& style) const;
    void SetStyleSelected(const Style& style);
    void SetStyleStrike(const Style& style);
    void ResetSelectedStyles();
    int GetSpellLevel(const Spell& spell) const;
    bool GetSpellIsSelected(const Spell& spell) const;
    void SetSpellSelected(const Spell& spell);
    void ResetSelectedSpell();

    int equipmentCapacity() const;
    void SetEquipmentCapacity(int value);
    // Levels of equipment that count against the capacity.
    int equipmentAmount() const;
    int GetEquipmentCount() const;
    int GetBookCount() const;
    int GetChallengeCount() const;
    // Office incidents met that are for exploring.
    int GetIncidentCount() const;
    // Field stories met that are for exploring; only those of one district
    // when `districtId` is not empty.
    int GetStoryCount(const std::string& districtId = std::string()) const;

    // ---- not stored: they exist while the program runs ----

    // Upper bound of the day counters; 0 until a game starts.
    int maxDay = 0;
    // Set while this is the running game's player; notices and bars only then.
    Controller::GameController* gameController = nullptr;
    std::optional<Foundation> selectedFoundationInTraining;
    std::optional<Style> selectedStyleInTraining;
    std::optional<Spell> selectedSpellInTraining;
    std::optional<District> selectedDistrict;
    std::vector<int> cellPattern;
    std::vector<std::shared_ptr<engine::ui::Node>> styleSlots;
    // An opponent's record names only the attributes that differ from 0: an
    // absent one then reads 0 without recording a failed read.
    bool absentAttributesAreZero = false;

    // Battle-time values, 0 at creation.
    int round = 0;
    int lastCellAction = 0;
    int attackExtra = 0;
    int defenseExtra = 0;
    int shieldExtra = 0;
    int dodgeExtra = 0;
    int hitrateExtra = 0;
    int explodeCurrent = 0;
    int explodeExtra = 0;
    int tackleCurrent = 0;
    int tackleExtra = 0;

    // Battle selections, rebuilt from the stored flags by ResetSelectedStyles
    // and ResetSelectedSpell.
    std::optional<Style> strike;
    std::vector<Style> selectedStyles;
    std::optional<Spell> selectedSpell;

private:
    // `value` limited to lo...hi; lo when the range is empty (hi < lo).
    static int Bound(int64_t value, int lo, int hi);
    // `value` limited to the attribute's entry of PlayerBounds.
    int Clamp(const PlayerBound& bound, int64_t value) const;
    // `value` limited to 32 bits, for sums and products of stored values.
    static int Saturate(int64_t value);
    // The integer under a top-level key, read straight from the member; a key
    // that is missing (unless absentAttributesAreZero) or holds no integer
    // takes the general read, which answers 0 and records why.
    int ReadInt(std::string_view key) const;
    // Stores an integer under a top-level key. A key that already holds that
    // text keeps its node; its bound labels are refreshed all the same.
    void WriteInt(const char* key, int value);
    // A record without node ignores writes, so it has no change to announce.
    bool Attached() const { return gameController != nullptr && HasNode(); }
    // Stores an attribute's new value, first raising its notice when attached
    // and the value changed. `wording` makes the replacement text from new - old.
    using Wording = std::string (*)(int64_t difference);
    void WriteNoticed(const char* key, int oldValue, int newValue, const char* noticeId, Wording wording);
    // Raises the notice alone: when attached and newValue differs from oldValue.
    void Announce(const char* noticeId, int oldValue, int newValue, Wording wording);
    // Sums "level" over the entries of a possession object.
    int64_t SumOfLevels(const std::string& key, bool onlyCapacityBound) const;
    int CountMet(const std::string& key, bool stories, const std::string& pool) const;
};

}  // namespace Tamarind::Data
