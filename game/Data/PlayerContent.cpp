#include "game/Data/PlayerContent.h"

#include "game/Controller/GameController.h"

namespace Tamarind::Data {

using Controller::GameController;

namespace {
template <typename CollectionPtr>
auto FindById(const CollectionPtr& collection, const std::string& id) -> decltype(collection->GetById(id)) {
    return collection ? collection->GetById(id) : nullptr;
}
}  // namespace

const WorkPosition* PlayerContent::PositionByLevel(int level) {
    if (!GameController::positions) return nullptr;
    for (const auto& position : GameController::positions->collection)
        if (position.Get<int>("level") == level) return &position;
    return nullptr;
}

int PlayerContent::MaxPositionLevel() {
    if (!GameController::positions) return 0;
    int highest = 0;
    bool any = false;
    for (const auto& position : GameController::positions->collection) {
        const int level = position.Get<int>("level");
        if (!any || level > highest) highest = level;
        any = true;
    }
    return highest;
}

const Title* PlayerContent::TitleByExposure(int exposure) {
    if (!GameController::titles) return nullptr;
    // The title with the highest exposureMax reached; of equal ones the later.
    const Title* held = nullptr;
    int heldFrom = 0;
    for (const auto& title : GameController::titles->collection) {
        const int from = title.Get<int>("exposureMax");
        if (from <= exposure && (!held || from >= heldFrom)) {
            held = &title;
            heldFrom = from;
        }
    }
    return held;
}

int PlayerContent::FoundationRate(const std::string& propertyKey) {
    if (!GameController::foundations) return 1;
    for (const auto& foundation : GameController::foundations->collection)
        if (foundation.Get<std::string>("propertyKey") == propertyKey) return foundation.Get<int>("rate");
    return 1;
}

const Style* PlayerContent::StyleById(const std::string& id) { return FindById(GameController::styles, id); }
const Spell* PlayerContent::SpellById(const std::string& id) { return FindById(GameController::spells, id); }
const Notice* PlayerContent::NoticeById(const std::string& id) { return FindById(GameController::notices, id); }
const Incident* PlayerContent::IncidentById(const std::string& id) {
    return FindById(GameController::incidents, id);
}
const Incident* PlayerContent::StoryById(const std::string& id) { return FindById(GameController::stories, id); }

}  // namespace Tamarind::Data
