#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine::ui {
class Node;
}
namespace Tamarind::Data {
class Player;
}

// The battle status popup (layout "battle_status"): a fighter's values with
// the battle's changes in brackets, his strike, spell and selected styles.
class PopupBattleStatusHelper {
public:
    // One selected style's row.
    struct StyleRow {
        std::string name;
        std::string description;
        std::string level;
        std::string mana;
        bool operator==(const StyleRow&) const = default;
    };
    // The texts shown for a fighter.
    struct Texts {
        std::string name, description, health, mana;
        std::string attack, defense, shield, dodge, hitrate, explode, tackle;
        std::string strikeName, strikeLevel, strikeDescription, strikeMana;
        std::string spellName, spellLevel, spellDescription;
        std::vector<StyleRow> styles;
    };
    static Texts TextsOf(const Tamarind::Data::Player& fighter);
    // "(+5)", "(-3)", or nothing for 0.
    static std::string Bracket(long long difference);

    explicit PopupBattleStatusHelper(std::shared_ptr<engine::ui::Node> root);
    ~PopupBattleStatusHelper();
    PopupBattleStatusHelper(const PopupBattleStatusHelper&) = delete;
    PopupBattleStatusHelper& operator=(const PopupBattleStatusHelper&) = delete;

    // Fills the popup for a fighter; `callback` runs when it is closed.
    void Init(const Tamarind::Data::Player& fighter, std::function<void()> callback = nullptr);
    void Close();
    // The instruction panel: shown, it fades out and hides (back sound);
    // hidden, it shows and fades in (confirm sound).
    void ToggleInstruction();

    engine::ui::Node& root() { return *root_; }

private:
    std::shared_ptr<engine::ui::Node> root_;
    std::function<void()> callback_;
};
