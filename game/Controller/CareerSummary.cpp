/*
 * Turns a player record into the ready-made strings of a career overview. Each share divides a
 * count kept by the player by a total taken from the content collections that `GameController`
 * holds as shared statics. A collection that is not built leaves its total at 0, and `Percent`
 * then gives "0%".
 */
#include "game/Controller/CareerSummary.h"

#include "engine/math/Arith.h"
#include "game/Controller/GameController.h"

namespace Tamarind::Controller {

// The cast to float comes before the division, as int division would give 0 for a partial share.
// Ties go to the even number: 1 of 8 is 12.5 and shows "12%", 3 of 8 is 37.5 and shows "38%".
std::string CareerSummary::Percent(int count, int total) {
    if (total <= 0) return "0%";
    const float ratio = static_cast<float>(count) / static_cast<float>(total) * 100.0f;
    return std::to_string(engine::RoundToInt(ratio)) + "%";
}

CareerSummary CareerSummary::Of(const Data::Player& p) {
    const auto* position =
        GameController::positions ? GameController::positions->GetByLevel(p.workPosition()) : nullptr;
    int exploreIncidents = 0, exploreStories = 0, equipmentLevels = 0, bookLevels = 0, challenges = 0;
    if (GameController::incidents)
        for (const auto& incident : GameController::incidents->collection)
            exploreIncidents += incident.isForExplore();
    if (GameController::stories)
        for (const auto& story : GameController::stories->collection) exploreStories += story.isForExplore();
    // Equipment and books are measured in levels: two books with maximum levels 3 and 5 add 8 to
    // the total, not 2.
    if (GameController::equipments)
        for (const auto& equipment : GameController::equipments->collection)
            equipmentLevels += equipment.maxLevel();
    if (GameController::books)
        for (const auto& book : GameController::books->collection) bookLevels += book.maxLevel();
    if (GameController::challenges)
        challenges = static_cast<int>(GameController::challenges->collection.size());

    CareerSummary s;
    s.position = position ? position->name() : "";
    // Widened first: times 30, a daily salary above 71,582,788 would overflow a 32-bit int.
    s.salary = std::to_string(static_cast<int64_t>(p.dailySalary()) * 30);
    s.officeIncident = Percent(p.GetIncidentCount(), exploreIncidents);
    s.challenge = Percent(p.GetChallengeCount(), challenges);
    s.lazyness = std::to_string(p.daysLazy());
    s.title = p.title();
    s.reputation = std::to_string(p.exposure());
    s.story = Percent(p.GetStoryCount(), exploreStories);
    s.equipment = Percent(p.GetEquipmentCount(), equipmentLevels);
    s.book = Percent(p.GetBookCount(), bookLevels);
    return s;
}

}  // namespace Tamarind::Controller
