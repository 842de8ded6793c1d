/*
 * Keeps the routines built from one fighter and runs them against the other. Build must come
 * before the first use and again after the selected styles change, since styles_ is matched to
 * selectedStyles by index alone. RunStyle arms routines, and RunStyleRoutine later executes the
 * same objects, so their counters carry on from the firing into the following round starts. The
 * victory check is handed through to each operation and routine.
 */
#include "game/Battle/FighterTechniques.h"

#include "engine/log/Log.h"
#include "game/Data/Condition.h"
#include "game/Data/Player.h"
#include "game/Data/ViewList.h"

using Tamarind::Data::BattleOperation;
using Tamarind::Data::BattleRoutine;
using Tamarind::Data::Player;
using Tamarind::Data::Spell;
using Tamarind::Data::Style;

namespace {

void Log(const std::string& line) {
    if (BattleOperation::diagnostics) engine::Log::Info(line);
}

}  // namespace

void FighterTechniques::Build(const Player& fighter) {
    strike_ = fighter.strike ? BattleRoutine::ListOf(*fighter.strike) : std::vector<BattleRoutine>();
    styles_.clear();
    for (const Style& style : fighter.selectedStyles) styles_.push_back(BattleRoutine::ListOf(style));
    spell_ =
        fighter.selectedSpell ? BattleRoutine::ListOf(*fighter.selectedSpell) : std::vector<BattleRoutine>();
}

void FighterTechniques::RunStyle(Player& attacker, Player& defender, const Style& style, int slot,
                                 const std::function<void()>& checkVictory) {
    Log("RunStyle: " + style.id());
    const Tamarind::Data::VariableList variables = style.variables();
    // A negative slot picks the strike. A slot past the built styles, such as 3 when three were
    // built, leaves this null, and the operations alone run.
    std::vector<BattleRoutine>* routines = slot < 0                                  ? &strike_
                                           : slot < static_cast<int>(styles_.size()) ? &styles_[slot]
                                                                                     : nullptr;
    if (routines)
        for (BattleRoutine& routine : *routines) {
            routine.Arm();
            routine.Execute(attacker, variables, defender, &style, checkVictory);
        }
    for (BattleOperation& operation : Tamarind::Data::ViewsOf<BattleOperation>(style, "operations"))
        operation.Execute(attacker, variables, defender, &style, checkVictory);
}

bool FighterTechniques::RunSpell(Player& attacker, Player& defender,
                                 const std::function<void()>& checkVictory) {
    if (!attacker.selectedSpell) return false;
    const Spell& spell = *attacker.selectedSpell;
    Log("RunSpell: " + spell.id());
    const Tamarind::Data::VariableList variables = spell.variables();
    for (BattleOperation& operation : Tamarind::Data::ViewsOf<BattleOperation>(spell, "operations"))
        operation.Execute(attacker, variables, defender, &spell, checkVictory);
    // The operations above have already taken effect when a condition fails here; a failure holds
    // back just the routines.
    for (const Tamarind::Data::Condition& condition : spell.conditions())
        if (!condition.Validate(attacker, variables, &spell, &defender)) return false;
    // Spell routines are switched on, never armed: their counters are not reset.
    for (BattleRoutine& routine : spell_) {
        routine.isTriggered = true;
        routine.Execute(attacker, variables, defender, &spell, checkVictory);
    }
    return true;
}

void FighterTechniques::RunStyleRoutine(Player& attacker, Player& defender,
                                        const std::function<void()>& checkVictory) {
    if (attacker.strike) {
        Log("RunStyleRountine: " + attacker.strike->id());
        const Tamarind::Data::VariableList variables = attacker.strike->variables();
        // Executed without arming, so the counters go on from where the firing left them.
        for (BattleRoutine& routine : strike_)
            routine.Execute(attacker, variables, defender, &*attacker.strike, checkVictory);
    }
    // Two bounds, because the selected styles and the built routines may differ in number; what
    // lies past the shorter list is skipped.
    for (size_t k = 0; k < attacker.selectedStyles.size() && k < styles_.size(); ++k) {
        const Style& style = attacker.selectedStyles[k];
        Log("RunStyleRountine: " + style.id());
        const Tamarind::Data::VariableList variables = style.variables();
        for (BattleRoutine& routine : styles_[k])
            routine.Execute(attacker, variables, defender, &style, checkVictory);
    }
}
