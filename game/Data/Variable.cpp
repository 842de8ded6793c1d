/*
 * Works out a rule value by recursion: Evaluate gets a base from BaseValue and combines it with
 * the nested operand, and either step may evaluate further variables. The public calls pack their
 * arguments into one Context, so every nested level sees the same player, variable list, model and
 * opponent. A depth counter handed down through the calls ends loops. A bad variable position is
 * reported against the list's owner and counts as 0, so evaluation carries on.
 */
#include "game/Data/Variable.h"

#include <algorithm>
#include <cstdint>
#include <limits>

#include "engine/math/Arith.h"
#include "game/Controller/GameController.h"
#include "game/Data/Player.h"
#include "game/Data/RuleDataError.h"

namespace Tamarind::Data {

using Controller::GameController;

namespace {

// Deeper than this, a chain of "variable" positions can only be a loop.
constexpr int kMaxDepth = 64;

// A named property of a record (or the integer under that key path) as a
// number. A bool property reads 1 for true and 0 for false, so that rules can
// test flags; text reads as the number it spells, else 0.
float NumberOf(Player& record, const std::string& name) {
    return static_cast<float>(PropertyValueNumber(record.Item(name)));
}

// Out-of-range values stop at the 16-bit limits instead of wrapping: 40000 becomes 32767, not a
// negative level.
int16_t ToInt16(double value) {
    const int rounded = engine::RoundToInt(value);
    return static_cast<int16_t>(
        std::clamp<int>(rounded, std::numeric_limits<int16_t>::min(), std::numeric_limits<int16_t>::max()));
}

}  // namespace

// Holds references to the caller's arguments, so it must not outlive the AsFloat call that builds
// it. `model` and `opponent` may be null; the sources that use them check first.
struct Variable::Context {
    Player& self;
    const VariableList& variables;
    const Model* model;
    Player* opponent;
};

float Variable::AsFloat(Player& self, const VariableList& variables, const Model* model,
                        Player* opponent) const {
    return Evaluate(Context{self, variables, model, opponent}, 0);
}

int Variable::AsInt(Player& self, const VariableList& variables, const Model* model, Player* opponent) const {
    return engine::RoundToInt(static_cast<double>(AsFloat(self, variables, model, opponent)));
}

// The operand is evaluated whole, with its own modifier, before it is combined, so nesting groups
// to the right: 10 minus (3 add 2) gives 5, not 9.
float Variable::Evaluate(const Context& context, int depth) const {
    // Both position references and modifier operands add to the depth. The 0 replaces only the
    // innermost level, and outer levels still apply their modifiers: a variable that refers to
    // itself and adds 1 ends at 65, one for each depth from 0 to 64.
    if (depth > kMaxDepth) {
        RuleDataError::Report(context.variables.owner(), jsonNode, "value",
                              "variables refer to each other in a loop; evaluates as 0");
        return 0.0f;
    }
    // Set only when this level's own source is "opponent". Without an opponent, "opponent add 5"
    // is therefore 0, while "5 add opponent" is 5, because the operand has a flag of its own.
    bool noOpponent = false;
    const float a = BaseValue(context, depth, noOpponent);
    // Outside battle an opponent's value is 0 whatever the modifier would add.
    if (noOpponent) return 0.0f;

    const std::string op = modifier();
    if (op == "add") return a + variable().Evaluate(context, depth + 1);
    if (op == "minus") return a - variable().Evaluate(context, depth + 1);
    if (op == "multiply") return a * variable().Evaluate(context, depth + 1);
    return a;
}

float Variable::BaseValue(const Context& context, int depth, bool& noOpponent) const {
    const std::string kind = source();
    if (kind == "constant") return Number("value");
    if (kind == "percent") return Number("value") * 100.0f;
    if (kind == "variable") {
        const std::string text = value();
        int position = 0;
        // Negative positions within 16 bits pass this test and are refused by At below, which
        // gives them the "outside the record's variables" report instead.
        if (!ParseIntText(text, position) || position < std::numeric_limits<int16_t>::min() ||
            position > std::numeric_limits<int16_t>::max()) {
            RuleDataError::Report(
                context.variables.owner(), jsonNode, "value",
                "a variable position must be an integer, found '" + text + "'; evaluates as 0");
            return 0.0f;
        }
        const auto target = context.variables.At(position);
        if (!target) {
            RuleDataError::Report(context.variables.owner(), jsonNode, "value",
                                  "variable position " + text + " is outside the record's " +
                                      std::to_string(context.variables.size()) +
                                      " variables; evaluates as 0");
            return 0.0f;
        }
        return target->Evaluate(context, depth + 1);
    }
    if (kind == "self") return NumberOf(context.self, value());
    if (kind == "opponent") {
        if (!context.opponent) {
            noOpponent = true;
            return 0.0f;
        }
        return NumberOf(*context.opponent, value());
    }
    // A percentage with 100 as its neutral value: level 3 at rate 5 gives 115. With no foundations
    // loaded the rate is 1, so the same level gives 103.
    if (kind == "coreExtra") {
        const std::string key = value();
        const int64_t level = ToInt16(PropertyValueNumber(context.self.Item(key)));
        const int64_t rate = GameController::foundations
                                 ? GameController::foundations->GetFoundationRateByPropertyKey(key)
                                 : 1;
        // A 16-bit level times a 32-bit rate cannot overflow 64 bits.
        return static_cast<float>(100 + rate * level);
    }
    // `value` is the prefix of two model keys: "x" reads "xGrowth" and "xBase". The model names
    // the key of the level, but the level itself is read from the player. Growth 0.5, base 2 and
    // level 4 give 0.5 × 3 + 2 = 3.5; levels 0 and 1 both give the base.
    if (kind == "growth") {
        if (!context.model) return 0.0f;
        const std::string name = value();
        const float level = context.self.Get<float>(context.model->Get<std::string>("playerLevelKey"));
        const float growth = context.model->Get<float>(name + "Growth");
        const float base = context.model->Get<float>(name + "Base");
        return growth * std::max(0.0f, level - 1.0f) + base;
    }
    if (kind == "model") return context.model ? context.model->Get<float>(value()) : 0.0f;
    // An absent operand also ends here, as its source matches none of the above: "add" and "minus"
    // then leave the base as it was, "multiply" makes it 0.
    return 0.0f;
}

}  // namespace Tamarind::Data
