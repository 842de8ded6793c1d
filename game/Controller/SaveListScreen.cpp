#include "game/Controller/SaveListScreen.h"

#include "engine/log/Log.h"
#include "engine/math/Arith.h"
#include "engine/text/Format.h"
#include "game/Controller/GameController.h"
#include "game/Controller/MainController.h"
#include "game/Helper/TableHelper.h"

namespace Tamarind::Controller {

using engine::ui::Label;

namespace {
void SetText(Label* label, const std::string& text) {
    if (label) label->SetText(text);
}
void SetShown(engine::ui::Node* node, bool shown) {
    if (node) node->SetShown(shown);
}
std::string RemoveSpaces(std::string text) {
    std::erase(text, ' ');
    return text;
}
const char* DayOfWeekText(int dayOfWeek) {
    static const char* names[] = {"日", "一", "二", "三", "四", "五", "六"};
    return dayOfWeek >= 0 && dayOfWeek < 7 ? names[dayOfWeek] : "";
}
}  // namespace

SaveListScreen::SaveListScreen(MainController& main, engine::ui::Node* screen)
    : mainController(main), panel(screen) {
    if (!panel) return;
    if (auto* list = panel->Find("ListFrame/Scroll/List"))
        tableResults = list->GetComponent<Helper::TableHelper>();
    if (!tableResults)
        engine::Log::Error("Menu: \"{}\" has no list with a TableHelper at ListFrame/Scroll/List",
                           panel->name);
    skillInfo = panel->Find("SkillInfo");
    infoEmpty = panel->Find("SkillInfo/Empty");
    infoSelected = panel->Find("SkillInfo/Selected");
    btnGo = panel->FindAs<engine::ui::Button>("Go");
    btnBack = panel->FindAs<engine::ui::Button>("Back");
    auto label = [this](const char* name) {
        return panel->FindAs<Label>(std::string("SkillInfo/Selected/") + name + "/Value");
    };
    lblName = panel->FindAs<Label>("SkillInfo/Selected/Name");
    labelPosition = label("Position");
    labelSalary = label("Salary");
    labelOfficeIncident = label("OfficeIncident");
    labelChallenge = label("Challenge");
    labelLazyness = label("Lazyness");
    labelTitle = label("Title");
    labelReputation = label("Reputation");
    labelStory = label("Story");
    labelEquipment = label("Equipment");
    labelBook = label("Book");
    if (btnGo) btnGo->onClick = [this] { OnGo(); };
    if (btnBack) btnBack->onClick = [this] { OnBack(); };
    panel->Hide();
}

void SaveListScreen::Init() {
    selectedPlayer.reset();
    SetShown(skillInfo, true);
    SetShown(infoEmpty, true);
    SetShown(infoSelected, false);
    SetShown(btnGo, false);
    SetShown(panel, true);
    Refresh();
}

void SaveListScreen::OnBack() {
    MainController::PlaySound("btnBack");
    Hide();
}

void SaveListScreen::Hide() {
    SetShown(panel, false);
}

void SaveListScreen::FillTable(const std::vector<Data::Model>& records) {
    if (!tableResults) return;
    tableResults->Init(records,
                       [this](Data::Model& record, const std::vector<Label*>& labels,
                              const std::vector<engine::ui::Button*>& buttons,
                              const std::vector<engine::ui::Node*>& gameObjects, engine::ui::Node& entry) {
                           OnTableEntryInit(record, labels, buttons, gameObjects, entry);
                       });
}

std::string SaveListScreen::Percent(int count, int total) {
    if (total <= 0) return "0%";
    const float ratio = static_cast<float>(count) / static_cast<float>(total) * 100.0f;
    return std::to_string(engine::RoundToInt(ratio)) + "%";
}

std::string SaveListScreen::LastOnline(int serverTime) {
    if (serverTime <= 0) return "-";
    return engine::text::LocalTime(serverTime, "%Y/%m/%d %H:%M");
}

std::string SaveListScreen::GameDate(const Data::Player& player) {
    return RemoveSpaces("第 " + std::to_string(player.year()) + " 年 " + std::to_string(player.month()) +
                        " 月 " + std::to_string(player.dayOfMonth()) + " 日 (" +
                        DayOfWeekText(player.dayOfWeek()) + ")");
}

void SaveListScreen::FillSaveEntry(const Data::Player& player, int slot, const std::vector<Label*>& labels,
                                   const std::vector<engine::ui::Button*>& buttons) {
    auto label = [&labels](size_t i) { return i < labels.size() ? labels[i] : nullptr; };
    SetText(label(0), "(" + std::to_string(slot + 1) + ")" + player.name());
    SetText(label(1), "最後上線時間：" + LastOnline(player.serverTime()) + "\n遊戲日期：" + GameDate(player));
    SetText(label(2), engine::text::Grouped(player.cash()));
    SetText(label(3), std::to_string(player.experience()));
    if (!buttons.empty() && buttons[0])
        buttons[0]->onClick = [this, player, slot] { OnTableEntryClick(player, slot + 1); };
}

void SaveListScreen::OnTableEntryClick(const Data::Player& player, int number) {
    SetText(lblName, "(" + std::to_string(number) + ")" + player.name());
    const auto& positions = GameController::positions;
    const auto* position = positions ? positions->GetByLevel(player.workPosition()) : nullptr;
    SetText(labelPosition, position ? position->name() : std::string());
    SetText(labelSalary, std::to_string(static_cast<int64_t>(player.dailySalary()) * 30));

    int exploreIncidents = 0, exploreStories = 0, equipmentLevels = 0, bookLevels = 0;
    if (GameController::incidents)
        for (const auto& incident : GameController::incidents->collection)
            exploreIncidents += incident.isForExplore();
    if (GameController::stories)
        for (const auto& story : GameController::stories->collection) exploreStories += story.isForExplore();
    if (GameController::equipments)
        for (const auto& equipment : GameController::equipments->collection)
            equipmentLevels += equipment.maxLevel();
    if (GameController::books)
        for (const auto& book : GameController::books->collection) bookLevels += book.maxLevel();
    const int challengeCount =
        GameController::challenges ? static_cast<int>(GameController::challenges->collection.size()) : 0;

    SetText(labelOfficeIncident, Percent(player.GetIncidentCount(), exploreIncidents));
    SetText(labelChallenge, Percent(player.GetChallengeCount(), challengeCount));
    SetText(labelLazyness, std::to_string(player.daysLazy()));
    SetText(labelTitle, player.title());
    SetText(labelReputation, std::to_string(player.exposure()));
    SetText(labelStory, Percent(player.GetStoryCount(), exploreStories));
    SetText(labelEquipment, Percent(player.GetEquipmentCount(), equipmentLevels));
    SetText(labelBook, Percent(player.GetBookCount(), bookLevels));

    SetShown(skillInfo, true);
    SetShown(infoSelected, true);
    SetShown(infoEmpty, false);
    SetShown(btnGo, true);
    selectedPlayer = player;
}

}  // namespace Tamarind::Controller
