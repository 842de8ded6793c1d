/*
 * Carries out one battle operation: it changes a single attribute of one fighter by a variable's
 * value. Apply picks the fighter and attribute, reads the present value, computes the new one as a
 * float, limits it and writes it back in the attribute's own type. Every failure is reported
 * through Fail and returns false before anything is written, so an operation applies whole or not
 * at all.
 */
#include "game/Data/BattleOperation.h"

#include <algorithm>
#include <cmath>

#include "engine/log/Log.h"
#include "engine/math/Arith.h"
#include "game/Data/DecimalText.h"
#include "game/Data/Player.h"
#include "game/Data/RuleDataError.h"
#include "game/Data/Variable.h"

namespace Tamarind::Data {

namespace {

std::string NumberText(double value) {
    return DecimalText(value, 9);
}

}  // namespace

void BattleOperation::Fail(const VariableList& variables, const char* member,
                           const std::string& problem) const {
    RuleDataError::Report(variables.owner(), jsonNode, member, problem + "; battle operation skipped");
}

// Reads the variable at the position given as text; an empty text means position 0. On failure the
// problem is reported under `member` and `out` keeps its value.
bool BattleOperation::VariableValue(Player& self, const VariableList& variables, Player& opponent,
                                    const Model* model, const std::string& positionText, const char* member,
                                    float& out) const {
    int position = 0;
    if (!positionText.empty() && !ParseIntText(positionText, position)) {
        Fail(variables, member, "a variable position must be an integer, found '" + positionText + "'");
        return false;
    }
    const auto variable = variables.At(position);
    if (!variable) {
        Fail(variables, member,
             "variable position " + std::to_string(position) + " is outside the record's " +
                 std::to_string(variables.size()) + " variables");
        return false;
    }
    out = variable->AsFloat(self, variables, model, &opponent);
    return true;
}

bool BattleOperation::Execute(Player& self, const VariableList& variables, Player& opponent,
                              const Model* model, const std::function<void()>& checkVictory) {
    return Apply(self, variables, opponent, model, checkVictory);
}

bool BattleOperation::Apply(Player& self, const VariableList& variables, Player& opponent, const Model* model,
                            const std::function<void()>& checkVictory) {
    const bool onSelf = target() == "self";
    // Any target other than "self" means the opponent.
    Player& fighter = onSelf ? self : opponent;
    const std::string key = propertyKey();
    const PropertyTable* table = fighter.Properties();
    const Property* property = table ? table->Find(key) : nullptr;
    // Attributes without a writer are refused before anything is computed.
    if (property && !property->write) {
        Fail(variables, "propertyKey", "'" + key + "' is a read-only attribute");
        return false;
    }
    if (!property) {
        // A number stored over an object or list of the record would wipe it.
        const NodePtr at = fighter.GetJSON(key);
        if (at && (at->IsObject() || at->IsArray())) {
            Fail(variables, "propertyKey", "'" + key + "' holds a group of values, not a number");
            return false;
        }
    }
    // `current` keeps the attribute's type as well as its value; the write below uses it to pick
    // the type to store. A key outside the property table is read as an integer.
    const PropertyValue current = property ? property->read(fighter) : PropertyValue(fighter.Get<int>(key));
    const float before = static_cast<float>(PropertyValueNumber(current));

    float a = 0.0f;
    // The variable is evaluated from self's side even when the opponent is the one changed.
    if (!VariableValue(self, variables, opponent, model, Text("variableIndex"), "variableIndex", a))
        return false;

    // Starts from the present value, so a type not listed below leaves it unchanged, though the
    // limit and the write still follow. With 50 before and a variable of 8, "set" gives 8, "add"
    // 58, "minus" 42 and "multiply" 400.
    float x = before;
    const std::string kind = type();
    if (kind == "set")
        x = a;
    else if (kind == "add")
        x = before + a;
    else if (kind == "minus")
        x = before - a;
    else if (kind == "multiply")
        x = before * a;

    const std::string limit = limitType();
    const std::string limitKey = limitPropertyKey();
    // The bound is another attribute of the same fighter. An upper limit takes the smaller value:
    // 130 against a bound of 100 becomes 100; a lower limit takes the larger.
    if (limit == "upper" || limit == "lower") {
        const float bound = static_cast<float>(PropertyValueNumber(fighter.Item(limitKey)));
        x = limit == "upper" ? std::min(x, bound) : std::max(x, bound);
    } else if (limit == "upperConstant" || limit == "lowerConstant") {
        // Here the limit key is itself the number, and a text that does not parse stops the
        // operation.
        float bound = 0.0f;
        if (!ParseFloatText(limitKey, bound)) {
            Fail(variables, "limitPropertyKey", "the bound '" + limitKey + "' is not a number");
            return false;
        }
        x = limit == "upperConstant" ? std::min(x, bound) : std::max(x, bound);
    } else if (limit == "upperVariable" || limit == "lowerVarialbe" || limit == "lowerVariable") {
        float bound = 0.0f;
        // VariableValue takes an empty text as position 0; the "?" does not parse as an integer,
        // so a missing limit position is reported instead.
        const std::string text = limitKey.empty() ? std::string("?") : limitKey;
        if (!VariableValue(self, variables, opponent, model, text, "limitPropertyKey", bound)) return false;
        x = limit == "upperVariable" ? std::min(x, bound) : std::max(x, bound);
    } else if (limit == ">=0") {
        x = std::max(x, 0.0f);
    }

    if (diagnostics)
        engine::Log::Info(
            "BattleOperation:\noriginal --- target: {}, property: {}, value: {}, adjustment: {}",
            onSelf ? "self" : "opponent", key, NumberText(before), NumberText(a));
    // The visitor is chosen by the type held in `current`: an integer attribute gets x rounded, a
    // float x itself, a bool true for anything but 0, and a string its decimal text.
    if (property) {
        struct Typed {
            float x;
            PropertyValue operator()(int) const { return engine::RoundToInt(x); }
            PropertyValue operator()(float) const { return x; }
            PropertyValue operator()(bool) const { return x != 0.0f; }
            PropertyValue operator()(const std::string&) const { return DecimalText(x, 7); }
        };
        property->write(fighter, std::visit(Typed{x}, current));
    } else {
        // Rounded to an integer, as the value was read with Get<int>.
        fighter.Set(key, engine::RoundToInt(x));
    }
    if (diagnostics)
        engine::Log::Info("BattleOperation\nafter --- target: {}, property: {}, value: {}",
                          onSelf ? "self" : "opponent", key, PropertyValueText(fighter.Item(key)));

    // Runs after the write, so the callback sees the new health. The fraction is dropped for the
    // test: 0.4 counts as 0 and triggers it, 1.2 does not.
    if (key == "health" && std::trunc(x) <= 0.0f && checkVictory) checkVictory();
    return true;
}

}  // namespace Tamarind::Data
