/*
 * Answers a player record's questions about game content by passing each one to a static
 * collection of GameController, once that collection is known to be set. Nothing is cached here,
 * so an answer follows the collection in place at the time of the call.
 */
#include "game/Data/PlayerContent.h"

#include "game/Controller/GameController.h"

namespace Tamarind::Data {

using Controller::GameController;

const WorkPosition* PlayerContent::PositionByLevel(int level) {
    return GameController::positions ? GameController::positions->GetByLevel(level) : nullptr;
}

int PlayerContent::MaxPositionLevel() {
    return GameController::positions ? GameController::positions->GetMaxLevel() : 0;
}

const Title* PlayerContent::TitleByExposure(int exposure) {
    return GameController::titles ? GameController::titles->GetByExposure(exposure) : nullptr;
}

int PlayerContent::FoundationRate(const std::string& propertyKey) {
    // Callers multiply a foundation level by this rate, so the fallback is 1: level 5 then adds 5,
    // where a 0 would cancel the level.
    return GameController::foundations
               ? GameController::foundations->GetFoundationRateByPropertyKey(propertyKey)
               : 1;
}

std::vector<Style> PlayerContent::StylesOf(const Model& owner) {
    // The empty vector needs no test by callers: Player::spellsLevelTotal loops over none and
    // returns 0.
    return GameController::styles ? GameController::styles->OwnedBy(owner) : std::vector<Style>();
}

std::vector<Spell> PlayerContent::SpellsOf(const Model& owner) {
    return GameController::spells ? GameController::spells->OwnedBy(owner) : std::vector<Spell>();
}

const Notice* PlayerContent::NoticeById(const std::string& id) {
    return GameController::notices ? GameController::notices->GetNoticeById(id) : nullptr;
}

const Incident* PlayerContent::IncidentById(const std::string& id) {
    return GameController::incidents ? GameController::incidents->GetById(id) : nullptr;
}

const Incident* PlayerContent::StoryById(const std::string& id) {
    return GameController::stories ? GameController::stories->GetById(id) : nullptr;
}

}  // namespace Tamarind::Data
