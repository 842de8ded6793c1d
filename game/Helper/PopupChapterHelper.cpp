/*
 * Shows the chapters as a read-only list with a count of the achieved ones. Refresh resets the
 * counters and fills the table, and each row goes through FillMilestone, which tests the milestone
 * against the player, picks the texts and picture and adds to the counters. FillMilestone and
 * RefreshMeta also serve the episode list, which adds a percentage to the header.
 */
#include "game/Helper/PopupChapterHelper.h"

#include "engine/ui/Sprite.h"
#include "game/Controller/GameController.h"
#include "game/Helper/TableHelper.h"

namespace Tamarind::Helper {

using Controller::GameController;

namespace {
void SetImage(engine::ui::Node* node, const std::string& image) {
    // The cast gives null for a missing node as well as for one that is not a sprite, so both are
    // skipped.
    if (auto* sprite = dynamic_cast<engine::ui::Sprite*>(node)) sprite->image = image;
}
}  // namespace

void PopupChapterHelper::Init(std::function<void()> callback) {
    OnFinishPopup = std::move(callback);
    ShowView();
    Refresh();
}

void PopupChapterHelper::Refresh() {
    // Each row adds to these, so they start from zero on every fill; otherwise a second Refresh
    // would double the total.
    total = completed = 0;
    RefreshMeta();
    TableHelper* table = TableAt("Scroll/List");
    if (!table || !GameController::chapters) return;
    table->Init(
        GameController::chapters->collection,
        [this](Data::Model& record, const Labels& labels, const Buttons& buttons, const Objects& objects,
               engine::ui::Node& entry) { OnTableEntryInit(record, labels, buttons, objects, entry); });
}

void PopupChapterHelper::RefreshMeta() {
    SetText("Header/Total", std::to_string(total));
    SetText("Header/Completed", std::to_string(completed));
    SetBar(NodeAt("Header/ProgressBar"), completed, total);
}

bool PopupChapterHelper::FillMilestone(const Data::Milestone& milestone, const Labels& labels,
                                       const Objects& objects, bool districtSprite) {
    ++total;
    const bool achieved = milestone.Validate(player());
    engine::ui::Node* sprite = At(objects, 0);
    if (achieved) {
        SetText(At(labels, 0), milestone.finishedName());
        SetText(At(labels, 1), milestone.finishedDescription());
        SetShown(sprite, true);
        SetImage(sprite, "complete");
        ++completed;
    } else {
        SetText(At(labels, 0), milestone.name());
        SetText(At(labels, 1), milestone.description());
        const std::string district = milestone.districtId();
        // A district is looked up only if the caller wants its picture and the id is neither empty
        // nor "hk00". In the other cases, or when the lookup fails, the sprite is hidden, so a
        // picture left from an earlier fill does not show.
        const Data::District* found =
            districtSprite && !district.empty() && district != "hk00" && GameController::districts
                ? GameController::districts->GetById(district)
                : nullptr;
        SetShown(sprite, found != nullptr);
        if (found) SetImage(sprite, found->spriteName());
    }
    // A virtual call, so a derived popup's header is kept up to date by the same row code.
    RefreshMeta();
    return achieved;
}

void PopupChapterHelper::OnTableEntryInit(Data::Model& record, const Labels& labels, const Buttons&,
                                          const Objects& objects, engine::ui::Node&) {
    FillMilestone(Data::Milestone(record.jsonNode), labels, objects, true);
}

}  // namespace Tamarind::Helper
