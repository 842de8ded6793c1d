/*
 * Turns a fighter's current values into display texts and writes them into the nodes of a popup.
 * TextsOf does the formatting without touching the interface; Init copies its result into the
 * nodes found by path and shows the root. A label or button that the layout lacks is skipped.
 * Close hides the popup and then runs the callback given to the latest Init.
 */
#include "game/Battle/PopupBattleStatusHelper.h"

#include "engine/audio/Audio.h"
#include "engine/runtime/Runtime.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/Table.h"
#include "game/Data/Player.h"

using engine::ui::Button;
using engine::ui::Label;
using engine::ui::Node;
using Tamarind::Data::Player;

namespace {

// Lets callers pass paths without checking each one: a null root or a path without a label changes
// nothing.
void SetText(Node* root, const char* path, const std::string& text) {
    if (auto* label = root ? root->FindAs<Label>(path) : nullptr) label->SetText(text);
}

}  // namespace

std::string PopupBattleStatusHelper::Bracket(long long difference) {
    return difference == 0 ? std::string() : "(" + Player::SignedDifference(difference) + ")";
}

PopupBattleStatusHelper::Texts PopupBattleStatusHelper::TextsOf(const Player& p) {
    Texts t;
    const auto n = [](long long v) { return std::to_string(v); };
    t.name = p.name();
    t.description = p.description();
    t.health = n(p.health()) + "/" + n(p.healthMax());
    t.mana = n(p.mana()) + "/" + n(p.manaMax());
    t.attack = n(p.attackCurrent()) + Bracket(static_cast<long long>(p.attackCurrent()) - p.attack());
    // The current value counts down from 100 while the base counts up: with defenseCurrent 80 and
    // a base of 15 the text is 20%(+5). Shield works the same way.
    t.defense = n(100 - p.defenseCurrent()) + "%" + Bracket(100LL - p.defenseCurrent() - p.defense());
    t.shield = n(100 - p.shieldCurrent()) + "%" + Bracket(100LL - p.shieldCurrent() - p.shield());
    t.dodge = n(p.dodgeCurrent()) + "%" + Bracket(static_cast<long long>(p.dodgeCurrent()) - p.dodge());
    t.hitrate =
        n(p.hitrateCurrent()) + "%" + Bracket(static_cast<long long>(p.hitrateCurrent()) - p.hitrate());
    // Explode and tackle print their stored extra, where the values above compute the difference
    // from the base.
    t.explode = n(p.explode()) + "%" + Bracket(p.explodeExtra);
    t.tackle = n(p.tackleCurrent) + Bracket(p.tackleExtra);
    if (p.strike) {
        const auto& s = *p.strike;
        t.strikeName = s.name();
        t.strikeLevel = n(s.level);
        t.strikeDescription = s.GetFunctionText(s.level);
        t.strikeMana = n(s.GetManaRequired());
    }
    if (p.selectedSpell) {
        const auto& s = *p.selectedSpell;
        t.spellName = s.name();
        t.spellLevel = n(s.level);
        t.spellDescription = s.GetFunctionText(s.level);
    }
    for (const auto& style : p.selectedStyles) {
        // The level comes from the fighter, not from the style, and both the function text and the
        // mana are asked for at that level.
        const int level = p.GetStyleLevel(style);
        t.styles.push_back(
            {style.name(), style.GetFunctionText(level), n(level), n(style.GetManaRequired(level))});
    }
    return t;
}

PopupBattleStatusHelper::PopupBattleStatusHelper(std::shared_ptr<Node> root) : root_(std::move(root)) {
    if (auto* close = root_->FindAs<Button>("Window/Close")) close->onClick = [this] { Close(); };
    if (auto* help = root_->FindAs<Button>("Window/Help")) help->onClick = [this] { ToggleInstruction(); };
}

PopupBattleStatusHelper::~PopupBattleStatusHelper() {
    // Drops a hide still pending from ToggleInstruction, which holds a bare pointer into the
    // popup's tree. There may be no runtime left at this point, hence the check.
    if (auto runtime = engine::Runtime::CurrentShared()) runtime->StopAll(this);
}

void PopupBattleStatusHelper::Init(const Player& fighter, std::function<void()> callback) {
    callback_ = std::move(callback);
    const Texts t = TextsOf(fighter);
    Node* r = root_.get();
    SetText(r, "Window/Name", t.name);
    SetText(r, "Window/Description", t.description);
    SetText(r, "Window/Values/Health", t.health);
    SetText(r, "Window/Values/Mana", t.mana);
    SetText(r, "Window/Values/Attack", t.attack);
    SetText(r, "Window/Values/Defense", t.defense);
    SetText(r, "Window/Values/Shield", t.shield);
    SetText(r, "Window/Values/Dodge", t.dodge);
    SetText(r, "Window/Values/Hitrate", t.hitrate);
    SetText(r, "Window/Values/Explode", t.explode);
    SetText(r, "Window/Values/Tackle", t.tackle);
    SetText(r, "Window/Strike/Name", t.strikeName);
    SetText(r, "Window/Strike/Level", t.strikeLevel);
    SetText(r, "Window/Strike/Description", t.strikeDescription);
    SetText(r, "Window/Strike/Mana", t.strikeMana);
    SetText(r, "Window/Spell/Name", t.spellName);
    SetText(r, "Window/Spell/Level", t.spellLevel);
    SetText(r, "Window/Spell/Description", t.spellDescription);
    if (auto* table = root_->FindAs<engine::ui::Table>("Window/Styles")) {
        // Init may run again for another fighter, so the rows of the previous one go first.
        table->ClearChildren();
        for (const StyleRow& row : t.styles) {
            Node* entry = table->AddEntry();
            if (!entry) break;
            SetText(entry, "Name", row.name);
            SetText(entry, "Description", row.description);
            SetText(entry, "Level", row.level);
            SetText(entry, "Mana", row.mana);
        }
        table->Reposition();
    }
    // Each opening starts with the instructions closed.
    if (Node* help = root_->Find("Window/Instruction")) help->Hide();
    root_->Show();
}

void PopupBattleStatusHelper::Close() {
    root_->Hide();
    // The callback moves into a local first, so it may call Init, which assigns callback_, without
    // destroying the function that is running.
    if (auto callback = std::move(callback_)) callback();
}

void PopupBattleStatusHelper::ToggleInstruction() {
    Node* panel = root_->Find("Window/Instruction");
    if (!panel) return;
    auto* fade = panel->FindTween("fade");
    if (panel->shown()) {
        engine::Audio::Current().PlaySound("back");
        if (fade) fade->PlayReverse();
        const double length = fade ? fade->TotalTime() : 0;
        // The panel must stay shown while its fade plays backwards; without a fade the length is
        // 0. Passing this object as the owner lets the destructor cancel the call.
        engine::Runtime::Current().After(this, length, [panel] { panel->Hide(); });
    } else {
        engine::Audio::Current().PlaySound("confirm");
        panel->Show();
        if (fade) fade->Restart(true);
    }
}
