/*
 * Lists the episodes of one district, with the achieved ones counted and given as a percentage.
 * Init stores the district and sets its picture, Refresh picks the matching episodes, and the rows
 * and counters are handled by the chapter popup's FillMilestone.
 */
#include "game/Helper/PopupEpisodeHelper.h"

#include "engine/ui/Sprite.h"
#include "game/Controller/GameController.h"
#include "game/Helper/TableHelper.h"

namespace Tamarind::Helper {

using Controller::GameController;

int PopupEpisodeHelper::Percentage(int completed, int total) {
    // Refresh draws the header before any row is counted, so a total of 0 does occur and must not
    // be divided by.
    if (total <= 0) return 0;
    // The cast cuts off the fraction: 2 of 3 gives 66, not 67.
    return static_cast<int>(static_cast<float>(completed) * 100.0f / static_cast<float>(total));
}

void PopupEpisodeHelper::Init(const std::string& district, std::function<void()> callback) {
    // Must be set before Refresh, which filters by it.
    districtId = district;
    if (auto* sprite = dynamic_cast<engine::ui::Sprite*>(NodeAt("DistrictSprite"))) {
        const Data::District* found =
            GameController::districts ? GameController::districts->GetById(district) : nullptr;
        // Assigned even when the district is not found, so the picture of the previous one does
        // not stay.
        sprite->image = found ? found->spriteName() : std::string();
    }
    OnFinishPopup = std::move(callback);
    ShowView();
    Refresh();
}

void PopupEpisodeHelper::Refresh() {
    total = completed = 0;
    RefreshMeta();
    TableHelper* table = TableAt("Scroll/List");
    if (!table || !GameController::episodes) return;
    std::vector<Data::Model> shown;
    for (const auto& episode : GameController::episodes->collection)
        if (episode.districtId() == districtId) shown.push_back(episode);
    table->Init(shown, [this](Data::Model& record, const Labels& labels, const Buttons& buttons,
                              const Objects& objects, engine::ui::Node& entry) {
        OnTableEntryInit(record, labels, buttons, objects, entry);
    });
}

void PopupEpisodeHelper::RefreshMeta() {
    PopupChapterHelper::RefreshMeta();
    SetText("Header/Percentage", "(" + std::to_string(Percentage(completed, total)) + "%)");
}

void PopupEpisodeHelper::OnTableEntryInit(Data::Model& record, const Labels& labels, const Buttons&,
                                          const Objects& objects, engine::ui::Node&) {
    // With false, an episode not yet achieved shows no district picture in its row.
    FillMilestone(Data::Milestone(record.jsonNode), labels, objects, false);
}

}  // namespace Tamarind::Helper
