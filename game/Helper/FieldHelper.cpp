/*
 * Builds the district map and carries the player from picking a district to exploring it. Init
 * resets the texts and calls Refresh, which rebuilds the buttons; a click on one goes to
 * OnDistrictSelected, which stores the choice on the player and counts the district's episodes.
 * Shown values go into the public fields first and Apply copies them to the nodes, so the logic
 * also runs without a view. OnExploreClick works from the stored choice, draws a story for it and
 * leads on to the controller's EndDay.
 */
#include "game/Helper/FieldHelper.h"

#include "engine/audio/Audio.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/Sprite.h"
#include "game/Controller/GameController.h"
#include "game/Helper/DayScreen.h"

namespace Tamarind::Helper {

namespace {
constexpr float kDistrictButton = 120;
using Controller::GameController;
}  // namespace

void FieldHelper::AttachView(engine::ui::Node* field) {
    if (!field) return;
    map_ = field->Find("Map");
    name_ = field->FindAs<engine::ui::Label>("Info/Name");
    description_ = field->FindAs<engine::ui::Label>("Info/Description");
    explore_ = field->Find("Info/Explore");
    progressGroup_ = field->Find("Info/Progress");
    bar_ = field->FindAs<engine::ui::ProgressBar>("Info/Progress/Bar");
    percent_ = field->FindAs<engine::ui::Label>("Info/Progress/Percent");
    if (auto* button = dynamic_cast<engine::ui::Button*>(explore_))
        button->onClick = [this] { OnExploreClick(); };
    if (auto* info = field->FindAs<engine::ui::Button>("Info/Episodes"))
        info->onClick = [this] { OnDistrictInfoClicked(); };
}

void FieldHelper::Apply() {
    DayScreen::SetText(name_, nameText);
    DayScreen::SetText(description_, descriptionText);
    DayScreen::Show(explore_, detailsShown);
    DayScreen::Show(progressGroup_, detailsShown);
    if (bar_) bar_->SetValue(progress);
    DayScreen::SetText(percent_, percentText);
}

void FieldHelper::Init() {
    nameText.clear();
    descriptionText = "請在地圖選擇地區";
    detailsShown = false;
    // Applied before Refresh, because Refresh may reselect the player's district and fill the same
    // fields again.
    Apply();
    Refresh();
}

void FieldHelper::Refresh() {
    buttons.clear();
    // The buttons are rebuilt from nothing; without clearing, a second Refresh would add another
    // set on top of the first.
    if (map_) map_->ClearChildren();
    auto player = controller_.player;
    if (!player || !GameController::districts) return;
    for (const auto& district : GameController::districts->collection) {
        // Grey means too little exposure: with 50 required, 49 greys the button and 50 does not.
        DistrictButton entry{district.id(), player->exposure() < district.exposureRequired(),
                             district.Validate(*player)};
        buttons.push_back(entry);
        // Without a map the entry list is still complete; only the nodes are skipped.
        if (!map_) continue;
        auto& button = map_->Add<engine::ui::Button>(entry.id);
        button.size = {kDistrictButton, kDistrictButton};
        button.pivot = {0.5f, 0.5f};
        button.position = {static_cast<float>(district.x()), static_cast<float>(district.y())};
        // No fill of its own: the district icons are round, a square behind them shows on the map.
        auto& image = button.Add<engine::ui::Sprite>("Image");
        image.stretch = true;
        image.image = district.spriteName();
        if (entry.grey) {
            // A node's tint only colours its own drawing, so the picture is greyed as well.
            button.tint = engine::ui::Color{0.4f, 0.4f, 0.4f, 1};
            image.tint = button.tint;
        }
        auto& caption = button.Add<engine::ui::Label>("Caption");
        caption.stretch = true;
        caption.fontSize = 24;
        caption.hAlign = caption.vAlign = engine::ui::Label::Align::Center;
        caption.SetText(district.name());
        // A locked district's name dims with its picture, so the open ones stand out on the map.
        if (entry.grey) caption.tint = button.tint;
        auto& ko = button.Add<engine::ui::Sprite>("KO Icon");
        ko.image = "ko";
        ko.size = {40, 40};
        ko.SetShown(entry.ko);
        // The handler keeps its own copy, so it doesn't depend on the collection's element staying
        // in place. Greyed buttons get the handler as well; OnExploreClick is where low exposure
        // is refused.
        const Data::District chosen = district;
        button.onClick = [this, chosen] { OnDistrictSelected(chosen); };
    }
    if (player->selectedDistrict) OnDistrictSelected(*player->selectedDistrict);
}

void FieldHelper::OnDistrictSelected(const Data::District& district) {
    auto player = controller_.player;
    if (!player) return;
    // When Refresh calls this, district is the player's selectedDistrict itself, so clearing that
    // field before the assignment would destroy the argument.
    player->selectedDistrict = district;
    nameText = district.name();
    descriptionText = district.description();
    detailsShown = true;
    int total = 0;
    int done = 0;
    if (GameController::episodes) {
        for (const auto& episode : GameController::episodes->collection) {
            if (episode.districtId() != district.id()) continue;
            ++total;
            if (episode.Validate(*player)) ++done;
        }
    }
    // A district without episodes shows zero instead of dividing by it. One of three done gives a
    // bar at about 0.33 and "33%", as the integer division drops the rest.
    progress = total > 0 ? static_cast<float>(done) / static_cast<float>(total) : 0.0f;
    percentText = std::to_string(total > 0 ? done * 100 / total : 0) + "%";
    Apply();
}

void FieldHelper::OnDistrictInfoClicked() {
    auto player = controller_.player;
    if (player && player->selectedDistrict) controller_.OpenEpisode(player->selectedDistrict->id());
}

void FieldHelper::OnExploreClick() {
    auto player = controller_.player;
    if (!player || !player->selectedDistrict) return;
    if (!controller_.BeginAction()) return;
    engine::Audio::Current().PlaySound("confirm");
    // energyAction is negated here: at -10, an energy of 9 is refused and 10 goes on.
    if (player->energy() < -player->energyAction()) {
        controller_.noticeHelper.StartNotice("insufficientEnergy");
        return;
    }
    const Data::District district = *player->selectedDistrict;
    if (player->exposure() < district.exposureRequired()) {
        controller_.noticeHelper.StartNotice("insufficientExposure");
        return;
    }
    std::vector<Data::Incident> pool;
    if (GameController::stories) {
        const std::string last = player->lastStoryId();
        for (const auto& story : GameController::stories->collection) {
            // Stories of pool "hk00" join the draw in every district.
            if (story.pool() != district.pool() && story.pool() != "hk00") continue;
            // Leaves out the story drawn last time, even if that empties the pool.
            if (story.id() == last) continue;
            pool.push_back(story);
        }
    }
    controller_.SetDisableMask(true);
    auto drawn = controller_.DrawIncident(
        pool, [this](const Data::Incident& i) { return controller_.GetFieldIncidentRate(i); }, "stories.");
    player->SetLastAction(21);
    controller_.Action();
    // With nothing drawn the day ends at once; otherwise EndDay is handed on as the incident's
    // callback.
    if (!drawn) {
        controller_.EndDay();
        return;
    }
    player->SetLastStoryId(drawn->id());
    controller_.OpenTriggerIncident(*drawn, [this] { controller_.EndDay(); });
}

}  // namespace Tamarind::Helper
