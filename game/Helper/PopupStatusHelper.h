#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/Data/Model.h"
#include "game/Data/Spell.h"
#include "game/Data/Style.h"
#include "game/Helper/DayPopup.h"

namespace Tamarind::Helper {

// The character's status: portrait, attributes, career summary, combat values
// and the battle picks (strike, spell, styles), chosen in an overlay and
// written to the save on confirm; also the career journal.
class PopupStatusHelper : public DayPopup {
public:
    enum class Kind { Strike, Spell, Styles };

    using DayPopup::DayPopup;
    void Init(std::shared_ptr<Data::Player> shown, std::function<void()> callback);
    void Refresh();
    void RefreshSelection();
    void OpenSelection(Kind kind);
    void OnTableEntrySelect(const Data::Model& record, engine::ui::Node& entry, Kind kind);
    void OnConfirmButtonClick();
    void OnSelectionOverlayClose();
    void OpenInstruction();
    void OpenJournal();
    void CloseJournal();

    // The portrait (1 to 5) of a character name, or 0.
    static int PortraitOf(const std::string& name);
    // The attack text: "120", or "120(♥+5)" with the mood's share.
    static std::string AttackText(int attack, int attackWithoutMood);
    // The career summary the save slot screen shows, by label name.
    static std::vector<std::pair<std::string, std::string>> CareerTexts(const Data::Player& player);

    std::shared_ptr<Data::Player> player;
    std::optional<Data::Style> strikeSelected;
    std::optional<Data::Spell> spellSelected;
    std::optional<std::vector<Data::Style>> stylesSelected;
    int slotLeft = 0;
    // The overlay's entries, as listed: for tests and the journal's screenshot.
    std::vector<std::string> listedIds;

private:
    void FillOverlayEntry(const Data::Model& record, const Labels& labels, const Buttons& buttons,
                          const Objects& objects, engine::ui::Node& entry, Kind kind);
    static bool MarkShown(engine::ui::Node& entry);
    static void SetMark(engine::ui::Node& entry, bool shown);
};

}  // namespace Tamarind::Helper
