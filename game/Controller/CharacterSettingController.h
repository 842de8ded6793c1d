#pragma once

#include <array>
#include <optional>
#include <string>

#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Node.h"
#include "engine/ui/ProgressBar.h"
#include "game/Data/Character.h"

namespace Tamarind::Controller {

class MainController;

// The character details: attributes, the spell and up to three styles of one
// character, and the button that starts a new career with it.
class CharacterSettingController {
public:
    // An attribute value that fills its bar.
    static constexpr float kFullAttribute = 40.0f;

    CharacterSettingController(MainController& mainController, engine::ui::Node* panel);

    void Init(int selectedCharacterId);
    void Refresh();
    void OnGo();
    void OnBack();

    // The decimal digit at position 10 of a character's id (1 to 5 select a
    // portrait); 0 when there is none.
    static int CharacterNumber(const std::string& id);
    // The first slot from `start` up whose normal save key is free.
    static int FreeSlotFrom(int start);

    // The labels of one technique block.
    struct Block {
        engine::ui::Node* root = nullptr;
        engine::ui::Label* title = nullptr;
        engine::ui::Label* level = nullptr;
        engine::ui::Label* description = nullptr;
        engine::ui::Label* manaValue = nullptr;
        engine::ui::Node* background = nullptr;
        engine::ui::Node* levelTitle = nullptr;
    };
    struct Attribute {
        engine::ui::Label* label = nullptr;
        engine::ui::ProgressBar* slider = nullptr;
    };

    MainController& mainController;
    engine::ui::Node* panel = nullptr;
    engine::ui::Label* labelCharacterName = nullptr;
    engine::ui::Label* labelCharacterDescription = nullptr;
    std::array<engine::ui::Node*, 5> characterIcon{};
    // strength, body, speed, mind, luck
    std::array<Attribute, 5> attributes{};
    Block spellBlock, strikeBlock, style1Block, style2Block;
    engine::ui::Button* btnGo = nullptr;
    engine::ui::Button* btnBack = nullptr;

    std::optional<Data::Character> selectedCharacter;

private:
    static void ShowBlock(Block& block, bool shown);
};

}  // namespace Tamarind::Controller
