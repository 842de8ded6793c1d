#include "game/Data/Operation.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/math/Arith.h"
#include "game/Controller/GameController.h"
#include "game/Data/DecimalText.h"
#include "game/Data/Player.h"
#include "game/Data/PlayerHooks.h"
#include "game/Data/RuleDataError.h"
#include "game/Data/Variable.h"
#include "game/Data/ViewList.h"

namespace Tamarind::Data {

using Controller::GameController;

namespace {

// The notice queue played at the end of the day.
constexpr int kDayEndQueue = 1;

// A number written into a text property: whole numbers in full and without a
// fraction ("5", never "5.0"), others to the 7 digits a float carries ("2.5").
std::string TextOfNumber(double value) {
    const bool whole = std::isfinite(value) && value == std::trunc(value);
    return DecimalText(value, whole ? 17 : 7);
}

// The result converted to the type of the attribute's current value.
PropertyValue AsTypeOf(const PropertyValue& current, double result) {
    struct Visitor {
        double result;
        PropertyValue operator()(int) const { return engine::RoundToInt(result); }
        PropertyValue operator()(float) const { return static_cast<float>(result); }
        PropertyValue operator()(bool) const { return result != 0.0; }
        PropertyValue operator()(const std::string&) const { return TextOfNumber(result); }
    };
    return std::visit(Visitor{result}, current);
}

void RaiseNotice(const std::string& noticeId, const std::string& replaceText) {
    const Notice* notice =
        GameController::notices ? GameController::notices->GetNoticeById(noticeId) : nullptr;
    PlayerHooks::Current().StartNotice(notice, kDayEndQueue, replaceText, 0);
}

}  // namespace

std::vector<Operation> Operation::ListOf(const Model& record, const std::string& key) {
    return ViewsOf<Operation>(record, key);
}

void Operation::ExecuteAll(const std::vector<Operation>& operations, Player& self,
                           const VariableList& variables, const Model* model) {
    for (const Operation& operation : operations) operation.Execute(self, variables, model);
}

void Operation::Execute(Player& self, const VariableList& variables, const Model* model) const {
    const std::string kind = type();
    if (kind == "obtain") {
        if (Text("value").empty()) {
            RuleDataError::Report(variables.owner(), jsonNode, "value",
                                  "an obtain operation needs the id of a style or spell; nothing obtained");
            return;
        }
        Obtain(self);
        return;
    }

    const std::string key = propertyKey();
    const PropertyTable* table = self.Properties();
    const Property* property = table ? table->Find(key) : nullptr;
    if (property && !property->write) {
        // Storing it under its name would leave a key in the save that nothing reads.
        RuleDataError::Report(variables.owner(), jsonNode, "propertyKey",
                              "'" + key + "' is a read-only attribute; operation skipped");
        return;
    }
    if (!property) {
        // A number stored over an object or a list of the record would wipe
        // that part of the save (its styles, its incident history, ...).
        const NodePtr target = self.GetJSON(key);
        if (target->IsObject() || target->IsArray()) {
            RuleDataError::Report(variables.owner(), jsonNode, "propertyKey",
                                  "'" + key + "' holds a group of values, not a number; operation skipped");
            return;
        }
    }
    const PropertyValue current = self.Item(key);
    // Double, not float: integer attributes such as cash reach 999,999,999,
    // beyond the 16,777,216 up to which a float holds every integer.
    const double now = PropertyValueNumber(current);
    double operand = 0.0;
    if (!Operand(self, variables, model, operand)) return;

    double result = now;
    if (kind == "set")
        result = operand;
    else if (kind == "add")
        result = now + operand;
    else if (kind == "minus")
        result = now - operand;
    else if (kind == "multiply")
        result = now * operand;
    self.SetItem(key, AsTypeOf(current, result));
}

bool Operation::Operand(Player& self, const VariableList& variables, const Model* model,
                        double& operand) const {
    const std::string text = Text("value");
    // A whole number is taken exactly; anything else as the 32-bit value the
    // accessor reads.
    int whole = 0;
    const bool isWhole = ParseIntText(text, whole);
    operand = isWhole ? static_cast<double>(whole) : static_cast<double>(value());
    if (!useVariable()) return true;

    float parsed = 0.0f;
    const int position = engine::RoundToInt(operand);
    const bool numeric = isWhole || ParseFloatText(text, parsed);
    if (!numeric || position < std::numeric_limits<int16_t>::min() ||
        position > std::numeric_limits<int16_t>::max()) {
        RuleDataError::Report(
            variables.owner(), jsonNode, "value",
            "a variable position must be an integer, found '" + text + "'; operation skipped");
        return false;
    }
    const auto variable = variables.At(position);
    if (!variable) {
        RuleDataError::Report(variables.owner(), jsonNode, "value",
                              "variable position " + std::to_string(position) + " is outside the record's " +
                                  std::to_string(variables.size()) + " variables; operation skipped");
        return false;
    }
    operand = variable->AsFloat(self, variables, model, nullptr);
    return true;
}

void Operation::Obtain(Player& self) const {
    const std::string id = Text("value");
    const std::string collection = propertyKey();
    const std::string entry = collection + "." + id;
    const double level = PropertyValueNumber(self.Item(entry + ".level"));
    const bool known = level > 0.0;
    if (known) {
        // Not capped at the technique's maximum level.
        self.SetItem(entry + ".level", static_cast<float>(level + 1.0));
    } else {
        self.SetItem(entry + ".level", std::string("1"));
        self.SetItem(entry + ".id", id);
    }

    std::string name;
    if (collection == "styles") {
        const Style* style = GameController::styles ? GameController::styles->GetStyleById(id) : nullptr;
        if (!style) return;
        name = style->name();
    } else if (collection == "spells") {
        const Spell* spell = GameController::spells ? GameController::spells->GetSpellById(id) : nullptr;
        if (!spell) return;
        name = spell->name();
    } else {
        return;
    }
    RaiseNotice(known ? "levelUp" : (collection == "styles" ? "obtainStyle" : "obtainSpell"), name);
}

}  // namespace Tamarind::Data
