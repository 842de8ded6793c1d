// Player: the life, money, calendar and career attributes and their bounds.
#include <string>

#include "engine/log/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/Data/Player.h"
#include "game/Data/PlayerAttributeMacros.h"
#include "game/Data/PlayerContent.h"
#include "game/Data/PlayerHooks.h"
#include "game/Data/WorkPosition.h"

namespace Tamarind::Data {

namespace {
// Key of the device-wide amount, which energy() and SetEnergy() must share; the record's own
// "energy" entry is a separate copy.
constexpr const char* kEnergyPreference = "energy";

std::string Signed(int64_t d) {
    return Player::SignedDifference(d);
}
// Takes the signed change. Only a value above 0 counts as better; 0 falls to the worse wording, as
// in the three helpers below.
std::string BetterWorse(int64_t d) {
    return d > 0 ? "變好了" : "變壞了";
}
std::string RecoveredWorse(int64_t d) {
    return d > 0 ? "恢復了" : "變差了";
}
std::string MoreLess(int64_t d) {
    return d > 0 ? "增加了" : "減少了";
}
std::string RaisedLowered(int64_t d) {
    return d > 0 ? "提升了" : "降低了";
}
// Only a gain states its amount; a loss is worded without a number.
std::string WorkExperienceWording(int64_t d) {
    return d > 0 ? "提升了 (" + Signed(d) + ")" : "減少了";
}
}  // namespace

// ---- calendar and day counters ----

// Before a game sets maxDay the range is empty and every counter writes its lower bound.
TAMARIND_BOUNDED(day, Day)
TAMARIND_BOUNDED(daysHome, DaysHome)
TAMARIND_BOUNDED(daysWork, DaysWork)
TAMARIND_BOUNDED(daysLeave, DaysLeave)
TAMARIND_BOUNDED(daysLazy, DaysLazy)
TAMARIND_BOUNDED(daysForceHome, DaysForceHome)
TAMARIND_BOUNDED(daysForceWork, DaysForceWork)
TAMARIND_BOUNDED(daysNoCash, DaysNoCash)
TAMARIND_BOUNDED(daysFullMood, DaysFullMood)
TAMARIND_BOUNDED(daysFullFitness, DaysFullFitness)
TAMARIND_BOUNDED(daysFullWorkRelation, DaysFullWorkRelation)
TAMARIND_BOUNDED(weekHomeEntertainment, WeekHomeEntertainment)
TAMARIND_BOUNDED(lastAction, LastAction)
TAMARIND_PLAIN(lastOfficeLeaveFailDay, LastOfficeLeaveFailDay)
TAMARIND_PLAIN(workAssessmentFailureCount, WorkAssessmentFailureCount)
TAMARIND_PLAIN(officeLeaveFailureCount, OfficeLeaveFailureCount)

std::string Player::lastIncidentId() const {
    return Get<std::string>("lastIncidentId");
}
void Player::SetLastIncidentId(const std::string& value) {
    Set("lastIncidentId", value);
}
std::string Player::lastStoryId() const {
    return Get<std::string>("lastStoryId");
}
void Player::SetLastStoryId(const std::string& value) {
    Set("lastStoryId", value);
}

// 64-bit so that a corrupt stored day cannot overflow.
int Player::dayOfWeek() const {
    // Runs 0...6. Day 1 gives 3, day 5 gives 0 and day 6 gives 1, the day on which week() moves on
    // to 2.
    return static_cast<int>((int64_t{day()} + 2) % 7);
}
int Player::dayOfMonth() const {
    // Months have 30 days. Taking 1 off before the remainder and adding it after keeps the range
    // 1...30: day 30 gives 30, day 31 gives 1.
    return static_cast<int>((int64_t{day()} - 1) % 30 + 1);
}
int Player::dayOfYear() const {
    // Counted from the first day of the career, not from month 1: day 121 gives 121 although
    // year() changes there, and day 361 starts again at 1.
    return static_cast<int>((int64_t{day()} - 1) % 360 + 1);
}
int Player::week() const {
    // The first week is short, days 1...5. Day 5 gives 6 / 7 + 1 = 1 and day 6 gives 7 / 7 + 1 =
    // 2, in step with dayOfWeek().
    return static_cast<int>((int64_t{day()} + 1) / 7 + 1);
}
int Player::month() const {
    // The career starts in month 9: day 1 gives (0 + 8) % 12 + 1 = 9. Day 120 is still month 12
    // and day 121 is month 1.
    return static_cast<int>(((int64_t{day()} - 1) / 30 + 8) % 12 + 1);
}
int Player::year() const {
    // The 239 makes the year turn together with month(): day 120 gives 359 / 360 + 1 = 1, day 121
    // gives 360 / 360 + 1 = 2. Change the two offsets only as a pair.
    return static_cast<int>((int64_t{day()} + 239) / 360 + 1);
}

// ---- money ----

int Player::cash() const {
    return ReadInt("cash");
}
void Player::SetCash(int value) {
    // The new amount is clamped before it is compared with the old one, so the notice speaks of
    // what is stored: setting 1000000040 over 999999990 is a gain of 9, not 50.
    WriteNoticed("cash", cash(), Clamp(PlayerBounds::Of("cash"), value), "cash", Signed);
}
TAMARIND_BOUNDED(salary, Salary)
TAMARIND_BOUNDED(penalty, Penalty)
TAMARIND_BOUNDED(rent, Rent)
TAMARIND_BOUNDED(transportation, Transportation)
TAMARIND_BOUNDED(household, Household)
TAMARIND_BOUNDED(utility, Utility)

int Player::dailySalary() const {
    // Looked up from the position's level on each call and independent of the stored `salary`; a
    // level without a position earns 0.
    const WorkPosition* position = PlayerContent::PositionByLevel(workPosition());
    return position ? position->dailySalary() : 0;
}

// ---- energy ----

// Full while the preference is absent.
int Player::energy() const {
    const int max = energyMax();
    // The stored amount is bounded by this record's maximum on read: 80 in the preference reads as
    // 50 for a record whose energyMax is 50.
    return Bound(engine::PreferenceStore::Current().GetInt(kEnergyPreference, max), 0, max);
}

void Player::SetEnergy(int value) {
    // The preference is device-wide: a record without node (an empty or
    // unreadable slot) must not overwrite it with its own maximum of 0.
    if (!HasNode()) return;
    const int max = energyMax();
    // Must be read before the preference is overwritten below, or the change passed to the energy
    // bar would come out as 0.
    const int old = Bound(engine::PreferenceStore::Current().GetInt(kEnergyPreference, max), 0, max);
    const int clamped = Bound(value, 0, max);
    auto& prefs = engine::PreferenceStore::Current();
    prefs.SetInt(kEnergyPreference, clamped);
    prefs.Flush();
    // The record only keeps a copy; energy() reads the preference, so changing this entry alone
    // has no effect on it.
    WriteInt("energy", clamped);
    // The bar gets the change after bounding: from 95 with a maximum of 100, setting 120 passes 5.
    if (Attached()) PlayerHooks::Current().UpdateEnergyBar(clamped - old);
}

int Player::energyMax() const {
    return ReadInt("energyMax");
}
void Player::SetEnergyMax(int value) {
    WriteInt("energyMax", Clamp(PlayerBounds::Of("energyMax"), value));
    // The current energy is not rewritten. A lower maximum shows through energy(), and the 1 asks
    // for a refresh rather than an animated gain.
    if (Attached()) PlayerHooks::Current().UpdateEnergyBar(1);
}
TAMARIND_BOUNDED(energyRecoverRate, EnergyRecoverRate)
int Player::energyRecoverDurationInSecond() const {
    // The floor is repeated on read for stored values that did not pass the writer: a stored 3
    // reads as 10. The upper end of 600 is applied on write only.
    return std::max(10, ReadInt("energyRecoverDurationInSecond"));
}
void Player::SetEnergyRecoverDurationInSecond(int value) {
    WriteInt("energyRecoverDurationInSecond", Clamp(PlayerBounds::Of("energyRecoverDurationInSecond"), value));
}
TAMARIND_PLAIN(energyAction, EnergyAction)

// ---- life and career ----

int Player::mood() const {
    return ReadInt("mood");
}
void Player::SetMood(int value) {
    // While daysFullMood is above 0 every write stores 100, losses included, so mood can fall only
    // once that counter is back at 0. Fitness and work relation follow the same rule with their
    // own counters.
    WriteNoticed("mood", mood(), Clamp(PlayerBounds::Of("mood"), daysFullMood() > 0 ? 100 : value), "mood",
                 BetterWorse);
}
int Player::fitness() const {
    return ReadInt("fitness");
}
void Player::SetFitness(int value) {
    WriteNoticed("fitness", fitness(),
                 Clamp(PlayerBounds::Of("fitness"), daysFullFitness() > 0 ? 100 : value), "fitness",
                 RecoveredWorse);
}
int Player::workRelation() const {
    return ReadInt("workRelation");
}
void Player::SetWorkRelation(int value) {
    WriteNoticed("workRelation", workRelation(),
                 Clamp(PlayerBounds::Of("workRelation"), daysFullWorkRelation() > 0 ? 100 : value),
                 "workRelation", BetterWorse);
}
TAMARIND_NOTICED(workExistence, WorkExistence, MoreLess)
TAMARIND_NOTICED(workPerformance, WorkPerformance, RaisedLowered)
TAMARIND_NOTICED(workExperience, WorkExperience, WorkExperienceWording)
TAMARIND_NOTICED(experience, Experience, Signed)
TAMARIND_NOTICED(exposure, Exposure, Signed)
TAMARIND_NOTICED(strength, Strength, Signed)
TAMARIND_NOTICED(body, Body, Signed)
TAMARIND_NOTICED(speed, Speed, Signed)
TAMARIND_NOTICED(mind, Mind, Signed)
TAMARIND_NOTICED(luck, Luck, Signed)
TAMARIND_BOUNDED(workMeetingExtra, WorkMeetingExtra)
TAMARIND_BOUNDED(workDealingExtra, WorkDealingExtra)
TAMARIND_BOUNDED(workPresentationExtra, WorkPresentationExtra)
TAMARIND_BOUNDED(workPracticeExtra, WorkPracticeExtra)

int Player::workPosition() const {
    return ReadInt("workPosition");
}
void Player::SetWorkPosition(int value) {
    const int old = workPosition();
    const int level = Clamp(PlayerBounds::Of("workPosition"), value);
    // An unchanged level or a detached record skips the announcement but still reaches the write
    // at the end.
    if (level != old && Attached()) {
        // A level no position has (0, or a gap in the ladder) has no name to
        // announce; the change is stored without a notice.
        if (const WorkPosition* position = PlayerContent::PositionByLevel(level)) {
            const std::string positionName = position->name();
            auto& hooks = PlayerHooks::Current();
            hooks.ShowTitle(positionName);
            // One notice serves both directions; the wording and the type tell them apart. From
            // level 3 to 2 it reads as a demotion with type -1.
            hooks.StartNotice(PlayerContent::NoticeById("workPositionUp"), 1,
                              (level > old ? "晉升為" : "降職為") + positionName, level > old ? 1 : -1);
        } else {
            engine::Log::Info("[Player] No work position has level {}; the change is not announced", level);
        }
    }
    // Stored after the hooks have run, so a hook that reads workPosition() during the announcement
    // still sees the old level.
    WriteInt("workPosition", level);
}

int Player::moodDeducted() const {
    return 100 - mood();
}

int Player::workExperiencePercent() const {
    const WorkPosition* position = PlayerContent::PositionByLevel(workPosition());
    // A missing position and a position that asks for no experience both end as 0, which keeps the
    // division below from dividing by zero.
    const int full = position ? position->workExperience() : 0;
    if (full == 0) return 0;
    // Whole percent, rounded down and not capped at 100: 250 of 400 gives 62, 500 of 400 gives
    // 125.
    return Saturate(int64_t{workExperience()} * 100 / full);
}

// ---- per-career rule amounts ----

TAMARIND_PLAIN(existenceOfficeAction, ExistenceOfficeAction)
TAMARIND_PLAIN(existenceOfficeHea, ExistenceOfficeHea)
TAMARIND_PLAIN(healthPercentOfficeHea, HealthPercentOfficeHea)
TAMARIND_PLAIN(existenceOfficeIncident, ExistenceOfficeIncident)
TAMARIND_PLAIN(moodOfficeEntertain, MoodOfficeEntertain)
TAMARIND_PLAIN(moodOfficeTask, MoodOfficeTask)
TAMARIND_PLAIN(moodBattleVictory, MoodBattleVictory)
TAMARIND_PLAIN(moodBattleDefeat, MoodBattleDefeat)
TAMARIND_PLAIN(workRelationOfficeSocial, WorkRelationOfficeSocial)
TAMARIND_PLAIN(workRelationOfficeLeave, WorkRelationOfficeLeave)
TAMARIND_PLAIN(workPerformanceOfficeLeave, WorkPerformanceOfficeLeave)
TAMARIND_PLAIN(workPerformanceOfficeAssessment, WorkPerformanceOfficeAssessment)
TAMARIND_PLAIN(fitnessAction, FitnessAction)
TAMARIND_PLAIN(fitnessHomeRest, FitnessHomeRest)
TAMARIND_PLAIN(fitnessBattleVictory, FitnessBattleVictory)
TAMARIND_PLAIN(fitnessBattleDefeat, FitnessBattleDefeat)
TAMARIND_PLAIN(maxOfficeTasks, MaxOfficeTasks)
TAMARIND_PLAIN(healthMinPercentOnBattleFinish, HealthMinPercentOnBattleFinish)
TAMARIND_PLAIN(entertainmentMovieLimit, EntertainmentMovieLimit)

#undef TAMARIND_PLAIN
#undef TAMARIND_BOUNDED
#undef TAMARIND_NOTICED
#undef TAMARIND_STORED

}  // namespace Tamarind::Data
