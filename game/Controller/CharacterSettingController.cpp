/*
 * Shows one chosen character in detail and starts a new career with it. The constructor looks up
 * the screen's widgets by path and leaves the panel hidden; `Init` picks the character by its
 * index in the shared collection and calls `Refresh`, which fills the widgets. `selectedCharacter`
 * links the steps: while it is empty there is no go button and `OnGo` does nothing. From here
 * control passes either to `MainController::StartGame` or back to the selection screen.
 */
#include "game/Controller/CharacterSettingController.h"

#include <algorithm>

#include "engine/log/Log.h"
#include "game/Controller/GameController.h"
#include "game/Controller/MainController.h"
#include "game/Controller/SelectCharacterController.h"

namespace Tamarind::Controller {

using engine::ui::Label;

namespace {
// Widgets missing from the layout stay null, so the two helpers skip them and the rest of the
// screen still fills.
void SetText(Label* label, const std::string& text) {
    if (label) label->SetText(text);
}
void SetShown(engine::ui::Node* node, bool shown) {
    if (node) node->SetShown(shown);
}
}  // namespace

// The click handlers capture `this`, so the controller has to stay at its address for as long as
// the buttons can be clicked. Without a panel the widget pointers stay null.
CharacterSettingController::CharacterSettingController(MainController& main, engine::ui::Node* screen)
    : mainController(main), panel(screen) {
    if (!panel) return;
    labelCharacterName = panel->FindAs<Label>("Name");
    labelCharacterDescription = panel->FindAs<Label>("Description");
    // Portrait nodes are numbered from 1, the array from 0: "Portraits/1" lands in
    // `characterIcon[0]`.
    for (size_t i = 0; i < characterIcon.size(); ++i)
        characterIcon[i] = panel->Find("Portraits/" + std::to_string(i + 1));
    // The order has to match `values` in `Refresh`, which pairs the two by index.
    const char* names[] = {"Strength", "Body", "Speed", "Mind", "Luck"};
    for (size_t i = 0; i < attributes.size(); ++i) {
        const std::string base = std::string("Attributes/") + names[i];
        attributes[i] = {panel->FindAs<Label>(base + "/Value"),
                         panel->FindAs<engine::ui::ProgressBar>(base + "/Bar")};
    }
    // A block whose root is missing comes back with null members, which `SetText` and `ShowBlock`
    // pass over.
    auto block = [this](const char* name) {
        Block b;
        b.root = panel->Find(name);
        if (!b.root) return b;
        b.title = b.root->FindAs<Label>("Title");
        b.level = b.root->FindAs<Label>("Level");
        b.description = b.root->FindAs<Label>("Description");
        b.manaValue = b.root->FindAs<Label>("Mana");
        b.background = b.root->Find("Background");
        b.levelTitle = b.root->Find("LevelTitle");
        return b;
    };
    spellBlock = block("Spell");
    strikeBlock = block("Strike");
    style1Block = block("Style1");
    style2Block = block("Style2");
    btnGo = panel->FindAs<engine::ui::Button>("Go");
    btnBack = panel->FindAs<engine::ui::Button>("Back");
    if (btnGo) btnGo->onClick = [this] { OnGo(); };
    if (btnBack) btnBack->onClick = [this] { OnBack(); };
    panel->Hide();
}

// For "character_3" position 10 holds '3', so the result is 3. A shorter id, or another character
// at that position, gives 0, which selects no portrait.
int CharacterSettingController::CharacterNumber(const std::string& id) {
    if (id.size() <= 10 || id[10] < '0' || id[10] > '9') return 0;
    return id[10] - '0';
}

// With slots 2 and 3 taken, a start of 2 gives 4. Free slots below `start` are not considered.
int CharacterSettingController::FreeSlotFrom(int start) {
    int slot = std::max(start, 0);  // a stored index below 0 would make a key "save_-001"
    while (Data::Player::SlotTaken(slot, false)) ++slot;
    return slot;
}

// Switches the parts one by one and leaves `root` alone. The list names its element type because
// labels and plain nodes have different pointer types.
void CharacterSettingController::ShowBlock(Block& block, bool shown) {
    for (engine::ui::Node* node :
         std::initializer_list<engine::ui::Node*>{block.title, block.level, block.description,
                                                  block.manaValue, block.background, block.levelTitle})
        SetShown(node, shown);
}

// Undoes what an earlier character left behind: `Refresh` shows one portrait without hiding the
// others, and hides style blocks without showing them again.
void CharacterSettingController::Init(int selectedCharacterId) {
    SetShown(panel, true);
    for (auto* icon : characterIcon) SetShown(icon, false);
    ShowBlock(style1Block, true);
    ShowBlock(style2Block, true);
    const auto& characters = GameController::characters;
    // Cleared first, so an index out of range cannot leave the previous character selected.
    selectedCharacter.reset();
    if (characters && selectedCharacterId >= 0 &&
        static_cast<size_t>(selectedCharacterId) < characters->collection.size())
        selectedCharacter = characters->collection[static_cast<size_t>(selectedCharacterId)];
    else
        engine::Log::Error("characters: there is no character at index {}", selectedCharacterId);
    Refresh();
}

void CharacterSettingController::Refresh() {
    if (!selectedCharacter) {
        SetShown(btnGo, false);
        return;
    }
    const Data::Character& character = *selectedCharacter;
    SetText(labelCharacterName, character.name());
    SetText(labelCharacterDescription, character.description());
    // A number outside 1 to 5 leaves the portraits hidden, as `Init` set them.
    const int number = CharacterNumber(character.id());
    if (number >= 1 && number <= static_cast<int>(characterIcon.size()))
        SetShown(characterIcon[static_cast<size_t>(number - 1)], true);

    const int values[] = {character.strength(), character.body(), character.speed(), character.mind(),
                          character.luck()};
    // The bar takes a fraction of `kFullAttribute`: a value of 20 sets it to 0.5, 40 to 1.
    for (size_t i = 0; i < attributes.size(); ++i) {
        SetText(attributes[i].label, std::to_string(values[i]));
        if (attributes[i].slider)
            attributes[i].slider->SetValue(static_cast<float>(values[i]) / kFullAttribute);
    }

    // The first entries of the character's own lists, described by the content's records.
    const auto spells = character.GetCollection("spells");
    if (!spells.empty()) {
        const auto& entry = spells.front();
        const int level = entry.Get<int>("level");
        const auto* spell =
            GameController::spells ? GameController::spells->GetById(entry.Get<std::string>("id")) : nullptr;
        SetText(spellBlock.title, spell ? spell->name() : std::string());
        SetText(spellBlock.level, std::to_string(level));
        SetText(spellBlock.description, spell ? spell->GetFunctionText(level) : std::string());
    }
    const auto styles = character.GetCollection("styles");
    // Styles fill the blocks in list order. A character with two styles uses the strike and first
    // style blocks, and the second style block is hidden.
    Block* blocks[] = {&strikeBlock, &style1Block, &style2Block};
    for (size_t i = 0; i < 3; ++i) {
        Block& block = *blocks[i];
        if (i >= styles.size()) {
            if (i > 0) ShowBlock(block, false);
            continue;
        }
        const int level = styles[i].Get<int>("level");
        const auto* style = GameController::styles
                                ? GameController::styles->GetById(styles[i].Get<std::string>("id"))
                                : nullptr;
        // An id unknown to the content, or a collection not yet built, blanks the texts while the
        // level from the character's own entry still shows.
        SetText(block.title, style ? style->name() : std::string());
        SetText(block.level, std::to_string(level));
        SetText(block.description, style ? style->GetFunctionText(level) : std::string());
        SetText(block.manaValue, style ? std::to_string(style->manaBase()) : std::string());
    }
    SetShown(btnGo, true);
}

// The slot search starts at the profile's current index and skips taken slots, so the new career
// does not land on an existing normal save.
void CharacterSettingController::OnGo() {
    if (!selectedCharacter) return;
    MainController::PlaySound("btnOK2");
    auto& profile = mainController.profile;
    const int slot = FreeSlotFrom(profile.currentSaveIndex());
    // The endless mode screen scans slots 0 up to this index, so it has to cover the new career's
    // slot.
    profile.SetCurrentSaveIndex(slot);
    Data::Player player = Data::Player::FromCharacter(*selectedCharacter, slot);
    SetShown(mainController.objSelectCharacterPanel, false);
    SetShown(mainController.objMenuPanel, false);
    SetShown(panel, false);
    mainController.StartGame(player, false);
}

// The selection screen is set up again before it is shown; `selectCharacterController` must exist
// by then.
void CharacterSettingController::OnBack() {
    MainController::PlaySound("btnBack");
    mainController.selectCharacterController->Init();
    SetShown(mainController.objSelectCharacterPanel, true);
    SetShown(panel, false);
}

}  // namespace Tamarind::Controller
