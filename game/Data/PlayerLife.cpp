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
constexpr int kMoneyMax = 999999999;
constexpr const char* kEnergyPreference = "energy";

std::string Signed(int64_t d) {
    return Player::SignedDifference(d);
}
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
std::string WorkExperienceWording(int64_t d) {
    return d > 0 ? "提升了 (" + Signed(d) + ")" : "減少了";
}
}  // namespace

// ---- calendar and day counters ----

// Before a game sets maxDay the range is empty and every counter writes its lower bound.
TAMARIND_BOUNDED(day, Day, 1, maxDay)
TAMARIND_BOUNDED(daysHome, DaysHome, 0, maxDay)
TAMARIND_BOUNDED(daysWork, DaysWork, 0, maxDay)
TAMARIND_BOUNDED(daysLeave, DaysLeave, 0, maxDay)
TAMARIND_BOUNDED(daysLazy, DaysLazy, 0, maxDay)
TAMARIND_BOUNDED(daysForceHome, DaysForceHome, 0, maxDay)
TAMARIND_BOUNDED(daysForceWork, DaysForceWork, 0, maxDay)
TAMARIND_BOUNDED(daysNoCash, DaysNoCash, 0, maxDay)
TAMARIND_BOUNDED(daysFullMood, DaysFullMood, 0, maxDay)
TAMARIND_BOUNDED(daysFullFitness, DaysFullFitness, 0, maxDay)
TAMARIND_BOUNDED(daysFullWorkRelation, DaysFullWorkRelation, 0, maxDay)
TAMARIND_BOUNDED(weekHomeEntertainment, WeekHomeEntertainment, 0, maxDay)
TAMARIND_BOUNDED(lastAction, LastAction, 0, 99)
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
    return static_cast<int>((int64_t{day()} + 2) % 7);
}
int Player::dayOfMonth() const {
    return static_cast<int>((int64_t{day()} - 1) % 30 + 1);
}
int Player::dayOfYear() const {
    return static_cast<int>((int64_t{day()} - 1) % 360 + 1);
}
int Player::week() const {
    return static_cast<int>((int64_t{day()} + 1) / 7 + 1);
}
int Player::month() const {
    return static_cast<int>(((int64_t{day()} - 1) / 30 + 8) % 12 + 1);
}
int Player::year() const {
    return static_cast<int>((int64_t{day()} + 239) / 360 + 1);
}

// ---- money ----

int Player::cash() const {
    return ReadInt("cash");
}
void Player::SetCash(int value) {
    WriteNoticed("cash", cash(), std::min(value, kMoneyMax), "cash", Signed);
}
TAMARIND_BOUNDED(salary, Salary, 0, kMoneyMax)
TAMARIND_BOUNDED(penalty, Penalty, 0, kMoneyMax)
TAMARIND_BOUNDED(rent, Rent, 0, kMoneyMax)
TAMARIND_BOUNDED(transportation, Transportation, 0, kMoneyMax)
TAMARIND_BOUNDED(household, Household, 0, kMoneyMax)
TAMARIND_BOUNDED(utility, Utility, 0, kMoneyMax)

int Player::dailySalary() const {
    const WorkPosition* position = PlayerContent::PositionByLevel(workPosition());
    return position ? position->dailySalary() : 0;
}

// ---- energy ----

// Full while the preference is absent.
int Player::energy() const {
    const int max = energyMax();
    return Bound(engine::PreferenceStore::Current().GetInt(kEnergyPreference, max), 0, max);
}

void Player::SetEnergy(int value) {
    // The preference is device-wide: a record without node (an empty or
    // unreadable slot) must not overwrite it with its own maximum of 0.
    if (!HasNode()) return;
    const int old = energy();
    const int clamped = Bound(value, 0, energyMax());
    auto& prefs = engine::PreferenceStore::Current();
    prefs.SetInt(kEnergyPreference, clamped);
    prefs.Flush();
    WriteInt("energy", clamped);
    if (Attached()) PlayerHooks::Current().UpdateEnergyBar(clamped - old);
}

int Player::energyMax() const {
    return ReadInt("energyMax");
}
void Player::SetEnergyMax(int value) {
    WriteInt("energyMax", Bound(value, 0, 9999));
    if (Attached()) PlayerHooks::Current().UpdateEnergyBar(1);
}
TAMARIND_BOUNDED(energyRecoverRate, EnergyRecoverRate, 0, 100)
int Player::energyRecoverDurationInSecond() const {
    return std::max(10, ReadInt("energyRecoverDurationInSecond"));
}
void Player::SetEnergyRecoverDurationInSecond(int value) {
    WriteInt("energyRecoverDurationInSecond", Bound(value, 10, 600));
}
TAMARIND_PLAIN(energyAction, EnergyAction)

// ---- life and career ----

int Player::mood() const {
    return ReadInt("mood");
}
void Player::SetMood(int value) {
    WriteNoticed("mood", mood(), daysFullMood() > 0 ? 100 : Bound(value, 0, 100), "mood", BetterWorse);
}
int Player::fitness() const {
    return ReadInt("fitness");
}
void Player::SetFitness(int value) {
    WriteNoticed("fitness", fitness(), daysFullFitness() > 0 ? 100 : Bound(value, 0, 100), "fitness",
                 RecoveredWorse);
}
int Player::workRelation() const {
    return ReadInt("workRelation");
}
void Player::SetWorkRelation(int value) {
    WriteNoticed("workRelation", workRelation(), daysFullWorkRelation() > 0 ? 100 : Bound(value, 0, 100),
                 "workRelation", BetterWorse);
}
TAMARIND_NOTICED(workExistence, WorkExistence, 0, 100, MoreLess)
TAMARIND_NOTICED(workPerformance, WorkPerformance, 0, 100, RaisedLowered)
TAMARIND_NOTICED(workExperience, WorkExperience, 0, 9999, WorkExperienceWording)
TAMARIND_NOTICED(experience, Experience, 0, 999999, Signed)
TAMARIND_NOTICED(exposure, Exposure, 0, 500, Signed)
TAMARIND_NOTICED(strength, Strength, 0, 40, Signed)
TAMARIND_NOTICED(body, Body, 0, 40, Signed)
TAMARIND_NOTICED(speed, Speed, 0, 40, Signed)
TAMARIND_NOTICED(mind, Mind, 0, 40, Signed)
TAMARIND_NOTICED(luck, Luck, 0, 40, Signed)
TAMARIND_BOUNDED(workMeetingExtra, WorkMeetingExtra, 0, 100)
TAMARIND_BOUNDED(workDealingExtra, WorkDealingExtra, 0, 100)
TAMARIND_BOUNDED(workPresentationExtra, WorkPresentationExtra, 0, 100)
TAMARIND_BOUNDED(workPracticeExtra, WorkPracticeExtra, 0, 100)

int Player::workPosition() const {
    return ReadInt("workPosition");
}
void Player::SetWorkPosition(int value) {
    const int old = workPosition();
    const int level = Bound(value, 0, PlayerContent::MaxPositionLevel());
    if (level != old && Attached()) {
        // A level no position has (0, or a gap in the ladder) has no name to
        // announce; the change is stored without a notice.
        if (const WorkPosition* position = PlayerContent::PositionByLevel(level)) {
            const std::string positionName = position->name();
            auto& hooks = PlayerHooks::Current();
            hooks.ShowTitle(positionName);
            hooks.StartNotice(PlayerContent::NoticeById("workPositionUp"), 1,
                              (level > old ? "晉升為" : "降職為") + positionName, level > old ? 1 : -1);
        } else {
            engine::Log::Info("[Player] No work position has level {}; the change is not announced", level);
        }
    }
    WriteInt("workPosition", level);
}

int Player::moodDeducted() const {
    return 100 - mood();
}

int Player::workExperiencePercent() const {
    const WorkPosition* position = PlayerContent::PositionByLevel(workPosition());
    const int full = position ? position->workExperience() : 0;
    if (full == 0) return 0;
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
