/*
 * Drives a menu panel that lists saves and shows the career summary of the one clicked. The
 * constructor looks the widgets up once and leaves the panel hidden; Init clears the selection,
 * shows the panel and calls Refresh. FillTable hands each record to OnTableEntryInit, while
 * FillSaveEntry writes a row and arms its button. A click ends in OnTableEntryClick, which fills
 * the detail labels, reveals Go and stores selectedPlayer. Widgets may be null, which the small
 * helpers tolerate.
 */
#include "game/Controller/SaveListScreen.h"

#include "engine/log/Log.h"
#include "engine/math/Arith.h"
#include "engine/text/Format.h"
#include "game/Controller/CareerSummary.h"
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
// Strips the plain space only; in UTF-8 no byte of a Chinese character equals it, so those stay
// whole.
std::string RemoveSpaces(std::string text) {
    std::erase(text, ' ');
    return text;
}
// Counts from 0 for Sunday, so 1 gives "一"; a number outside 0 to 6 gives an empty text instead of
// reading past the table.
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
    // Builds the path of a detail's value: "Salary" becomes "SkillInfo/Selected/Salary/Value". The
    // name label sits one level higher and is looked up directly.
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

// Starts without a selection, so Go stays hidden until a row is clicked and cannot act on a save
// picked during an earlier visit.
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
    // A missing table was logged by the constructor; the panel still opens, just without rows.
    if (!tableResults) return;
    tableResults->Init(records,
                       [this](Data::Model& record, const std::vector<Label*>& labels,
                              const std::vector<engine::ui::Button*>& buttons,
                              const std::vector<engine::ui::Node*>& gameObjects, engine::ui::Node& entry) {
                           OnTableEntryInit(record, labels, buttons, gameObjects, entry);
                       });
}

std::string SaveListScreen::Percent(int count, int total) {
    return CareerSummary::Percent(count, total);
}

// Zero or a negative time gives a dash instead of a date.
std::string SaveListScreen::LastOnline(int serverTime) {
    if (serverTime <= 0) return "-";
    return engine::text::LocalTime(serverTime, "%Y/%m/%d %H:%M");
}

// The spaces are taken out at the end: year 3, month 5, day 12 and weekday 1 give "第3年5月12日(一)".
std::string SaveListScreen::GameDate(const Data::Player& player) {
    return RemoveSpaces("第 " + std::to_string(player.year()) + " 年 " + std::to_string(player.month()) +
                        " 月 " + std::to_string(player.dayOfMonth()) + " 日 (" +
                        DayOfWeekText(player.dayOfWeek()) + ")");
}

void SaveListScreen::FillSaveEntry(const Data::Player& player, int slot, const std::vector<Label*>& labels,
                                   const std::vector<engine::ui::Button*>& buttons) {
    // Gives null for a label the row lacks, which SetText passes over, so a row with fewer labels
    // is filled as far as it goes.
    auto label = [&labels](size_t i) { return i < labels.size() ? labels[i] : nullptr; };
    SetText(label(0), "(" + std::to_string(slot + 1) + ")" + player.name());
    SetText(label(1), "最後上線時間：" + LastOnline(player.serverTime()) + "\n遊戲日期：" + GameDate(player));
    SetText(label(2), engine::text::Grouped(player.cash()));
    SetText(label(3), std::to_string(player.experience()));
    // The player is captured by value because the click comes after this call's reference may be
    // gone. The number handed on already counts from 1, so slot 0 arrives as 1.
    if (!buttons.empty() && buttons[0])
        buttons[0]->onClick = [this, player, slot] { OnTableEntryClick(player, slot + 1); };
}

void SaveListScreen::OnTableEntryClick(const Data::Player& player, int number) {
    SetText(lblName, "(" + std::to_string(number) + ")" + player.name());
    const CareerSummary summary = CareerSummary::Of(player);
    SetText(labelPosition, summary.position);
    SetText(labelSalary, summary.salary);
    SetText(labelOfficeIncident, summary.officeIncident);
    SetText(labelChallenge, summary.challenge);
    SetText(labelLazyness, summary.lazyness);
    SetText(labelTitle, summary.title);
    SetText(labelReputation, summary.reputation);
    SetText(labelStory, summary.story);
    SetText(labelEquipment, summary.equipment);
    SetText(labelBook, summary.book);

    SetShown(skillInfo, true);
    SetShown(infoSelected, true);
    SetShown(infoEmpty, false);
    SetShown(btnGo, true);
    // Stored in the same call that reveals Go, so the button and the selection appear together, as
    // Init clears them together.
    selectedPlayer = player;
}

}  // namespace Tamarind::Controller
