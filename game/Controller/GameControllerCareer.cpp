// GameController's day-consuming actions and settlements: the office actions,
// today's tasks and the work assessment; the home rest and the weekly and
// monthly settlements; the field's weights and the PvP button; the incident
// draw and the trigger and popup that open an incident.
#include <fmt/format.h>

#include <algorithm>
#include <cmath>

#include "engine/audio/Audio.h"
#include "engine/log/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/runtime/Random.h"
#include "engine/ui/Button.h"
#include "game/Controller/GameController.h"
#include "game/Helper/DayScreen.h"
#include "game/Helper/PopupIncidentHelper.h"
#include "game/Helper/PopupTriggerIncidentHelper.h"

namespace Tamarind::Controller {

using engine::Log;
using Helper::DayScreen;

namespace {
// Fetched at each use instead of being kept, so a draw comes from whichever generator is current
// at that moment.
engine::Random& Rng() {
    return engine::Random::Current();
}
// Preference key holding the outcome WorkAssessment has drawn, kept outside the player's own
// values.
constexpr const char* kAssessmentKey = "selectedAssessmentIncident";
}  // namespace

// ---- office ----

void GameController::OfficeHea() {
    // BeginAction sets pressedAction, and a notice's start clears it, so the early return below
    // releases the guard by showing its notice. A return without a notice would have to clear it
    // itself.
    if (!BeginAction()) return;
    Data::Player& p = *player;
    // energyAction is treated as a negative cost: at -20, an energy of 20 passes and 19 is
    // refused.
    if (p.energy() < -p.energyAction()) return noticeHelper.StartNotice("insufficientEnergy");
    SetDisableMask(true);
    p.SetDaysLazy(p.daysLazy() + 1);
    p.SetWorkExistence(p.workExistence() + p.existenceOfficeHea());
    p.SetHealth(p.health() + p.healthMax() * p.healthPercentOfficeHea() / 100);
    // Must be set before the notice, since OfficeAction runs in its callback and tests for 11 to
    // leave workExistence alone; this action has already changed it above.
    p.SetLastAction(11);
    // EndDay is handed on rather than called here, so that OfficeAction can put an incident in
    // front of it.
    noticeHelper.StartNotice("officeHea", [this] { OfficeAction([this] { EndDay(); }); });
}

void GameController::OfficePractice() {
    if (!BeginAction()) return;
    Data::Player& p = *player;
    if (p.energy() < -p.energyAction()) return noticeHelper.StartNotice("insufficientEnergy");
    SetDisableMask(true);
    p.SetDaysLazy(p.daysLazy() + 1);
    // Ten experience per point of mind, raised by workPracticeExtra percent: mind 50 with an extra
    // of 20 gives 50 * 120 * 10 / 100 = 600.
    p.SetExperience(p.experience() + p.mind() * (p.workPracticeExtra() + 100) * 10 / 100);
    p.SetLastAction(12);
    noticeHelper.StartNotice("officePractice", [this] { OfficeAction([this] { EndDay(); }); });
}

void GameController::OfficeEntertain() {
    if (!BeginAction()) return;
    Data::Player& p = *player;
    if (p.energy() < -p.energyAction()) return noticeHelper.StartNotice("insufficientEnergy");
    SetDisableMask(true);
    p.SetMood(p.mood() + p.moodOfficeEntertain());
    p.SetDaysLazy(p.daysLazy() + 1);
    p.SetLastAction(13);
    noticeHelper.StartNotice("officeEntertain", [this] { OfficeAction([this] { EndDay(); }); });
}

// The gain in workRelation pays off later: OfficeAction turns it into performance on even days,
// and GetOfficeIncidentRate weighs incidents by it.
void GameController::OfficeSocial() {
    if (!BeginAction()) return;
    Data::Player& p = *player;
    if (p.energy() < -p.energyAction()) return noticeHelper.StartNotice("insufficientEnergy");
    SetDisableMask(true);
    p.SetDaysLazy(p.daysLazy() + 1);
    p.SetWorkRelation(p.workRelation() + p.workRelationOfficeSocial());
    p.SetLastAction(15);
    noticeHelper.StartNotice("officeSocial", [this] { OfficeAction([this] { EndDay(); }); });
}

// Unlike the other office actions this one asks for no energy and bypasses OfficeAction, so it
// draws no office incident. A refusal does not end the day, but it blocks further requests until
// the next one.
void GameController::OfficeLeave() {
    if (!BeginAction()) return;
    Data::Player& p = *player;
    if (p.lastOfficeLeaveFailDay() == p.day()) return noticeHelper.StartNotice("officeLeaveNoMore");
    // Performance adds 15 per full 20 points, up to 60, each earlier refusal adds 15, and fitness
    // counts against the request. Performance 45, no refusals and fitness 80 give 30 + 0 - 80 +
    // 105 = 55. The cap of 95 leaves room for a refusal.
    const int chance = std::min(95, std::min(4, p.workPerformance() / 20) * 15 +
                                        p.officeLeaveFailureCount() * 15 - p.fitness() + 105);
    const int r = Rng().Range(1, 100);
    if (chance >= r) {
        p.SetOfficeLeaveFailureCount(0);
        // The lost day's pay is only collected here; MonthlyAction takes the penalty off the
        // salary on day 30.
        p.SetPenalty(p.penalty() + p.dailySalary());
        p.SetDaysLeave(p.daysLeave() + 1);
        p.SetWorkRelation(p.workRelation() + p.workRelationOfficeLeave());
        p.SetWorkPerformance(p.workPerformance() + p.workPerformanceOfficeLeave());
        p.SetLastAction(17);
        noticeHelper.StartNotice("officeLeave1", [this] {
            AfterDayEndQueue([this] {
                OpenResetLocationEffect(
                    [this] {
                        // This runs after a notice, the day-end queue and a screen effect, by
                        // which time the game may have ended and left no player.
                        if (!player) return;
                        GoHome();
                        noticeHelper.StartNotice("officeLeave");
                    },
                    {});
            });
        });
        return;
    }
    // The day stamp is what the check at the top compares with; the counter raises the next chance
    // by 15 and goes back to 0 once leave is granted.
    p.SetLastOfficeLeaveFailDay(p.day());
    p.SetOfficeLeaveFailureCount(p.officeLeaveFailureCount() + 1);
    noticeHelper.StartNotice("officeLeaveFail");
}

// Second half of an office action, run from its notice's callback. `action` continues the day: it
// runs at once when no incident comes up, otherwise it travels with the incident and runs after
// it. Without a player nothing runs.
void GameController::OfficeAction(std::function<void()> action) {
    if (!player) return;
    Data::Player& p = *player;
    Action();
    // On even days performance drifts with the relation: below 20 it loses 2, from 40 to 59 it
    // stays, from 80 it gains 2. A relation of 65 gives 65 / 20 - 2 = 1.
    if (p.day() % 2 == 0)
        Quietly(
            [&p] { p.SetWorkPerformance(p.workPerformance() + std::min(p.workRelation(), 99) / 20 - 2); });
    const int r = Rng().Range(1, 100);
    // workExistence is the percentage chance of an incident: at 30, a roll of 31 or more ends the
    // action without one.
    if (p.workExistence() < r) {
        if (p.lastAction() != 11)
            Quietly([&p] { p.SetWorkExistence(p.workExistence() + p.existenceOfficeAction()); });
        if (action) action();
        return;
    }
    // The previous incident is left out so that it cannot come twice in a row. With no incident
    // collection the pool stays empty, the draw answers nothing and the day simply goes on.
    std::vector<Data::Incident> pool;
    if (incidents) {
        const std::string last = p.lastIncidentId();
        for (const auto& incident : incidents->collection)
            if (incident.id() != last) pool.push_back(incident);
    }
    auto drawn = DrawIncident(
        pool, [this](const Data::Incident& i) { return GetOfficeIncidentRate(i); }, "incidents.");
    if (!drawn) {
        if (action) action();
        return;
    }
    p.SetLastIncidentId(drawn->id());
    // A copy, because the callback below outlives this call and its local `drawn`.
    const Data::Incident incident = *drawn;
    AfterDayEndQueue([this, incident, action = std::move(action)] {
        if (!player) return;
        // The existence change waits until the incident is really about to open, and is made
        // without notices so that none gets in front of the trigger.
        Quietly([this] {
            player->SetWorkExistence(player->workExistence() + player->existenceOfficeIncident());
        });
        OpenTriggerIncident(incident, action);
    });
}

int GameController::GetOfficeIncidentRate(const Data::Incident& incident) const {
    if (!player) return incident.rate();
    int a = incident.rate();
    const int b = std::min(99, player->workRelation());
    // Percentage by relation in steps of 20: 70 below 20, then 85, 100, 115, and 130 from 80 on.
    // The cap of 99 above keeps higher relations in the last step.
    const int m = (b / 20) * 15 + 70;
    switch (incident.neutraility()) {
        case 1:
            // Luck is a percentage bonus, applied before the relation's: rate 40 with luck 10
            // becomes 44, and a relation of 65 makes that 44 * 115 / 100 = 50. Below a relation of
            // 60 only luck counts.
            a = a * (player->luck() + 100) / 100;
            return b >= 60 ? a * m / 100 : a;
        case 2:
            // Scaled only where the percentage is 70 or 85: rate 40 at relation 10 becomes 28.
            return b < 40 ? a * m / 100 : a;
        default:
            return a;
    }
}

// Tasks already started keep their place; the slots left are filled by a weighted draw without
// repeats. The collection is created first, so readers find an empty list rather than null when
// there are no tasks or no player.
void GameController::SetTasksToday() {
    tasksToday = std::make_shared<Data::TaskCollection>();
    if (!tasks || !player) return;
    std::vector<Data::Task> started;
    std::vector<Data::Task> candidates;
    int total = 0;
    for (const auto& task : tasks->collection) {
        if (player->workPosition() < task.workPosition()) continue;
        if (player->Get<int>("tasks." + task.id() + ".level") > 0) {
            started.push_back(task);
        } else {
            candidates.push_back(task);
            total += task.rate();
        }
    }
    // Zero or negative when started tasks already fill the day; then none is added, and none of
    // the started ones is dropped.
    const int n = player->maxOfficeTasks() - static_cast<int>(started.size());
    for (int i = 0; i < n; ++i) {
        // Walks the rates until the roll is used up: with rates 10, 30 and 60 and a roll of 35, 10
        // leaves 25 and 30 leaves -5, so the second task is taken. Once no candidates remain, the
        // further rounds add nothing.
        int f = Rng().Range(1, std::max(1, total));
        for (auto it = candidates.begin(); it != candidates.end(); ++it) {
            f -= it->rate();
            if (f <= 0) {
                // The total must shrink with the list, or later rolls could run past the remaining
                // rates. The task is copied before erase invalidates the iterator, which is also
                // why the loop breaks at once.
                total -= it->rate();
                started.push_back(*it);
                candidates.erase(it);
                break;
            }
        }
    }
    tasksToday->collection = std::move(started);
}

std::vector<std::string> GameController::TaskIdsToday() {
    std::vector<std::string> ids;
    if (tasksToday)
        for (const auto& task : tasksToday->collection) ids.push_back(task.id());
    return ids;
}

// First link of the settlement chain: assessment, WeeklyAction, MonthlyAction, then the icons.
// Each exit with a player must reach WeeklyAction, directly or through the incident, or the day
// would stop here.
void GameController::WorkAssessment() {
    if (!player) return;
    Data::Player& p = *player;
    if (p.workExperiencePercent() < 100) return WeeklyAction();
    // The trigger waits for the player's tap, so the input mask has to be off before it is shown.
    SetDisableMask(false);
    auto& prefs = engine::PreferenceStore::Current();
    std::string outcome = prefs.GetString(kAssessmentKey, "");
    if (outcome.empty()) {
        // Gives 5, 20, 35, 50 or 65 by performance. Only 65, reached at performance 80, passes the
        // test for the failure bonus, so one earlier failure makes it 80 and two make it 95.
        int chance = std::min(4, p.workPerformance() / 20) * 15 + 5;
        if (chance > 64) chance += p.workAssessmentFailureCount() * 15;
        chance = std::min(95, chance);
        const int r = Rng().Range(1, 100);
        // At the highest position the assessment fails whatever the roll, as there is no level
        // left to rise to.
        const bool top = positions && p.workPosition() >= positions->GetMaxLevel();
        if (chance < r || top) {
            if (chance > 64) p.SetWorkAssessmentFailureCount(p.workAssessmentFailureCount() + 1);
            outcome = "workAssessmentFailure";
        } else {
            p.SetWorkAssessmentFailureCount(0);
            outcome = "workAssessmentSuccess";
        }
        // Stored and flushed before the incident is shown, so restarting the game meets the same
        // outcome instead of a new roll.
        prefs.SetString(kAssessmentKey, outcome);
        prefs.Flush();
    }
    const Data::Incident* incident = assessmentIncidents ? assessmentIncidents->GetById(outcome) : nullptr;
    if (!incident) {
        Log::Error("Work assessment: incidents_assessment has no incident '{}'; the day goes on", outcome);
        return WeeklyAction();
    }
    OpenTriggerIncident(*incident, [this] { WeeklyAction(); });
}

// ---- home and settlements ----

void GameController::HomeRest() {
    if (!BeginAction()) return;
    Data::Player& p = *player;
    if (p.energy() < -p.energyAction()) return noticeHelper.StartNotice("insufficientEnergy");
    // Fitness rises first because the recovery below uses the new value. It is rounded up to the
    // next step of 20: fitness 45 restores 60 percent of healthMax, and the cap of 99 makes 100
    // percent the most.
    p.SetFitness(p.fitness() + p.fitnessHomeRest());
    const int e = std::min(99, p.fitness());
    p.SetHealth(p.health() + p.healthMax() * (e - e % 20 + 20) / 100);
    Action();
    EndDay();
}

void GameController::HomeAction() {
    Action();
}

std::string GameController::ExpenseText(int64_t amount) {
    // Group separators by hand: the result must not depend on the device's locale.
    const std::string digits = std::to_string(amount < 0 ? -amount : amount);
    std::string out = amount < 0 ? "-" : "";
    // A comma goes in wherever the digits still to come are a multiple of three, but never before
    // the first: -1234567 becomes "-1,234,567.0".
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out + ".0";
}

void GameController::WeeklyAction() {
    if (!player) return;
    Data::Player& p = *player;
    std::string noticeId;
    int64_t amount = 0;
    Quietly([&] {
        // Leaves only the lambda. The empty noticeId then tells the code below that this day has
        // no charge.
        if (p.dayOfWeek() != 0) return;
        const int year = p.year();
        // One kind of bill per week in a cycle of four. In year 3 at position 2, the first case
        // adds 300 + 100 to the transportation cost and the second adds 600 to the rent.
        switch (p.week() % 4) {
            case 1:
                noticeId = "expenseTransportation";
                amount = int64_t{p.transportation()} + year * 100 + p.workPosition() * 50;
                break;
            case 2:
                noticeId = "expenseRent";
                amount = int64_t{p.rent()} + year * 200;
                break;
            case 3:
                noticeId = "expenseHousehold";
                amount = int64_t{p.household()} + p.workPosition() * 100;
                break;
            default:
                noticeId = "expenseUtilities";
                amount = int64_t{p.utility()} + p.equipmentAmount() * 30;
                break;
        }
        // Computed in 64 bits and clamped, so a large charge cannot wrap the balance around; cash
        // may go below zero.
        p.SetCash(static_cast<int>(std::clamp<int64_t>(int64_t{p.cash()} - amount, INT32_MIN, INT32_MAX)));
        p.SetWorkPerformance(p.workPerformance() - 2);
    });
    if (noticeId.empty()) return MonthlyAction();
    // A Sunday always shows its charge, "0.0" included, so the rotation stays visible.
    noticeHelper.StartNotice(
        noticeId, [this] { MonthlyAction(); }, ExpenseText(amount), 0);
}

void GameController::MonthlyAction() {
    if (!player) return;
    // Runs on both paths, at once on ordinary days and after the salary notice on day 30, so the
    // end of the day always gets to the icons.
    auto next = [this] { AfterDayEndQueue([this] { UpdateIcons(true); }); };
    Data::Player& p = *player;
    if (p.dayOfMonth() != 30) return next();
    p.SetCash(static_cast<int>(
        std::clamp<int64_t>(int64_t{p.cash()} + p.salary() - p.penalty(), INT32_MIN, INT32_MAX)));
    p.SetMood(p.mood() + 100);
    // Salary and penalty start again from zero only after both have gone into the cash above.
    p.SetSalary(0);
    p.SetPenalty(0);
    noticeHelper.StartNotice("monthlySalary", next, "", 1);
}

// ---- field ----

int GameController::GetFieldIncidentRate(const Data::Incident& incident) const {
    // Only luck matters in the field, not the work relation: rate 50 with luck 20 becomes 60.
    if (incident.neutraility() == 1 && player) return incident.rate() * (player->luck() + 100) / 100;
    return incident.rate();
}

// Flag and image change together because SetPvpButton reads the flag back from the image's name.
void GameController::SetPendingPvpBattle(bool seeking) {
    pendingPvpBattle_ = seeking;
    if (screen_->pvpButton) screen_->pvpButton->image = seeking ? "button_battle3" : "button_battle";
}

void GameController::SetPvpButton(const std::string& image, bool enabled) {
    // Set before the view check, so the seeking state is right even when no screen is attached.
    pendingPvpBattle_ = image == "button_battle3";
    if (!screen_->pvpButton) return;
    screen_->pvpButton->image = image;
    screen_->pvpButton->enabled = enabled;
}

void GameController::SetLoadingCover(bool shown) {
    DayScreen::Show(screen_->loadingMask, shown);
}

// A toggle: a press while seeking cancels the search. The start path does not touch the flag
// itself, so a later press cancels only once the flag has been set through one of the setters.
void GameController::RequestPvpBattle() {
    if (pendingPvpBattle_) {
        if (stopPvpSearch) stopPvpSearch();
        SetPendingPvpBattle(false);
        Log::Info("PvP: the search for an opponent was cancelled");
        return;
    }
    if (startPvpSearch) {
        startPvpSearch();
    } else {
        Log::Error("PvP: no connection is wired; no opponent is sought");
    }
}

// ---- incidents ----

std::optional<Data::Incident> GameController::DrawIncident(
    const std::vector<Data::Incident>& pool, const std::function<int(const Data::Incident&)>& weight,
    const std::string& prefix) {
    if (!player) return std::nullopt;
    Data::Player& p = *player;
    // Points into `pool`, so the candidates are valid only during this call; the caller gets a
    // copy of the drawn incident.
    struct Candidate {
        const Data::Incident* incident;
        int weight;
        uint64_t key;
    };
    std::vector<Candidate> candidates;
    int64_t total = 0;
    for (const auto& incident : pool) {
        // Closed incidents and those whose conditions the player does not meet leave before the
        // total is taken, so their weight goes to nobody.
        if (p.Get<int>(prefix + incident.id() + ".closed") > 0) continue;
        if (!incident.Validate(p)) continue;
        const int w = weight(incident);
        candidates.push_back({&incident, w, 0});
        total += w;
    }
    // The clamp gives Range a valid upper bound even when the pool is empty or all weights are 0.
    // The sum then never reaches 1 and the draw answers nothing.
    const int d = Rng().Range(1, static_cast<int>(std::clamp<int64_t>(total, 1, INT32_MAX)));
    // Random keys shuffle the candidates without changing their odds. The stable sort keeps pool
    // order for equal keys, so the same random sequence repeats the same draw.
    for (auto& candidate : candidates) candidate.key = Rng().Next();
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.key < b.key; });
    int64_t sum = 0;
    for (const auto& candidate : candidates) {
        sum += candidate.weight;
        // The first candidate whose running sum reaches the roll wins: weights 20, 50 and 30 with
        // a roll of 60 give sums of 20 and 70, so the second is drawn.
        if (sum < d) continue;
        const Data::Incident& drawn = *candidate.incident;
        const std::string base = prefix + drawn.id();
        p.Set(base + ".id", drawn.id());
        p.Set(base + ".pool", drawn.pool());
        p.Set(base + ".count", p.Get<int>(base + ".count") + 1);
        // A once-only incident is closed as soon as it is drawn, not when the player finishes it;
        // the filter above then skips it in later draws.
        p.Set(base + ".closed", drawn.onceOnly() ? 1 : 0);
        if (prefix == "stories.") p.Set(base + ".isForExplore", drawn.isForExplore() ? "True" : "False");
        return drawn;
    }
    return std::nullopt;
}

// Shows a trigger coloured by the incident's nature; the incident itself opens only when that is
// tapped. The callback holds copies of the incident and of `action`, as the tap comes after this
// call has returned.
void GameController::OpenTriggerIncident(const Data::Incident& selectedIncident,
                                         std::function<void()> action) {
    trigger_->Init(false, "");
    const auto color =
        Helper::PopupTriggerIncidentHelper::NatureColor(selectedIncident.Get<std::string>("neutraility"));
    const Data::Incident incident = selectedIncident;
    trigger_->ShowTrigger([this, incident, action] { OpenIncident(incident, action); }, color, 0, {});
}

void GameController::OpenIncident(const Data::Incident& incident, std::function<void()> callback) {
    if (PopupOpen()) {
        // Tries again from the start when the open popup has closed, so the check is repeated
        // then.
        closePopupCallBack = [this, incident, callback] { OpenIncident(incident, callback); };
        return;
    }
    // True when the pool's name starts with "hk"; it chooses between the field and the office
    // background.
    const bool fieldStory = incident.pool().rfind("hk", 0) == 0;
    DayScreen::Show(screen_->fieldBackground, fieldStory);
    DayScreen::Show(screen_->officeBackground, !fieldStory);
    // Must be in place before OpenPopup, which needs it to fill the popup. incidentOpen_ is set
    // first as well, so the back key leaves this popup alone.
    openPopupCallBack = [this, incident, callback] {
        incidentPopup_->Init(incident, callback);
        incidentPopup_->FadeIn();
    };
    incidentOpen_ = true;
    OpenPopup(false);
}

void GameController::OpenIncidentResult(const Data::Incident& incident) {
    if (PopupOpen()) {
        closePopupCallBack = [this, incident] { OpenIncidentResult(incident); };
        return;
    }
    const bool fieldStory = incident.pool().rfind("hk", 0) == 0;
    DayScreen::Show(screen_->fieldBackground, fieldStory);
    DayScreen::Show(screen_->officeBackground, !fieldStory);
    // The incident passed in only chooses the background. ShowResult works from what the popup
    // already holds, so OpenIncident must have initialised it before.
    openPopupCallBack = [this] { incidentPopup_->ShowResult(); };
    incidentOpen_ = true;
    OpenPopup(false);
}

}  // namespace Tamarind::Controller
