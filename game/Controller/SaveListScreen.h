#pragma once

#include <optional>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Node.h"
#include "game/Data/Player.h"

namespace Tamarind::Helper {
class TableHelper;
}

namespace Tamarind::Controller {

class MainController;

// What the save slot screen and the endless mode screen share: the list of
// saves, the summary of the touched one and its labels.
class SaveListScreen {
public:
    SaveListScreen(MainController& mainController, engine::ui::Node* panel);
    virtual ~SaveListScreen() = default;

    // Clears the selection, shows the empty summary and the panel, builds the list.
    void Init();
    virtual void Refresh() = 0;
    virtual void OnGo() = 0;
    void OnBack();
    void Hide();
    // Shows the summary of `player`, listed as number `number`, and selects it.
    void OnTableEntryClick(const Data::Player& player, int number);

    // count ÷ total × 100 in single precision, ties to even, then "%"; "0%" when total is not positive.
    static std::string Percent(int count, int total);
    // serverTime in local time "yyyy/MM/dd HH:mm", or "-" when it is 0 or less.
    static std::string LastOnline(int serverTime);
    // The day label without spaces: 第1年9月1日(三).
    static std::string GameDate(const Data::Player& player);
    // Labels 0 to 3 and button 0 of a save entry.
    void FillSaveEntry(const Data::Player& player, int slot, const std::vector<engine::ui::Label*>& labels,
                       const std::vector<engine::ui::Button*>& buttons);

    MainController& mainController;
    engine::ui::Node* panel = nullptr;
    Helper::TableHelper* tableResults = nullptr;
    engine::ui::Node* skillInfo = nullptr;
    engine::ui::Node* infoEmpty = nullptr;
    engine::ui::Node* infoSelected = nullptr;
    engine::ui::Button* btnGo = nullptr;
    engine::ui::Button* btnBack = nullptr;
    engine::ui::Label* lblName = nullptr;
    engine::ui::Label* labelPosition = nullptr;
    engine::ui::Label* labelSalary = nullptr;
    engine::ui::Label* labelOfficeIncident = nullptr;
    engine::ui::Label* labelChallenge = nullptr;
    engine::ui::Label* labelLazyness = nullptr;
    engine::ui::Label* labelTitle = nullptr;
    engine::ui::Label* labelReputation = nullptr;
    engine::ui::Label* labelStory = nullptr;
    engine::ui::Label* labelEquipment = nullptr;
    engine::ui::Label* labelBook = nullptr;

    std::optional<Data::Player> selectedPlayer;

protected:
    // Fills the table with `records`, one entry step per record.
    void FillTable(const std::vector<Data::Model>& records);
    virtual void OnTableEntryInit(Data::Model& record, const std::vector<engine::ui::Label*>& labels,
                                  const std::vector<engine::ui::Button*>& buttons,
                                  const std::vector<engine::ui::Node*>& gameObjects,
                                  engine::ui::Node& entry) = 0;
};

}  // namespace Tamarind::Controller
