#pragma once

#include <vector>

#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Node.h"
#include "game/Data/Model.h"

namespace Tamarind::Helper {
class TableHelper;
}

namespace Tamarind::Controller {

class MainController;

// The character choice: every character of the content with its portrait;
// an entry opens the character's details.
class SelectCharacterController {
public:
    SelectCharacterController(MainController& mainController, engine::ui::Node* panel);

    void Init();
    void Refresh();
    void CharacterSetting(int selectedCharacterId);
    void OnBack();

    MainController& mainController;
    engine::ui::Node* panel = nullptr;
    Helper::TableHelper* tableResults = nullptr;

private:
    void OnTableEntryInit(Data::Model& record, const std::vector<engine::ui::Label*>& labels,
                          const std::vector<engine::ui::Button*>& buttons,
                          const std::vector<engine::ui::Node*>& gameObjects);
};

}  // namespace Tamarind::Controller
