/*
 * Walks the rule lists of one content record and files each problem found with a dotted path such
 * as "variables.2.value", so checking goes on after a bad entry instead of stopping at the first.
 * Conditions, Operations and BattleOperations each take a list and hand their variables to
 * Variable or Position, which call each other to follow references through the record's own
 * variable list. Keys that name player values go through PlayerKeyProblem. The walks share
 * walking_, the positions on the current chain of references, so each entry point must reset it
 * before it starts a new chain.
 */
#include "game/Data/RuleChecker.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>

#include "game/Data/AttributeBounds.h"
#include "game/Data/Player.h"

namespace Tamarind::Data {

using engine::json::NodePtr;

namespace {

// Compares whole texts, case included. An empty string may be one of the options, which lets a
// caller accept an absent key along with the known words.
bool OneOf(const std::string& text, std::initializer_list<const char*> options) {
    return std::any_of(options.begin(), options.end(), [&](const char* o) { return text == o; });
}

std::vector<std::string> Split(const std::string& key) {
    std::vector<std::string> parts;
    std::stringstream in(key);
    std::string part;
    while (std::getline(in, part, '.')) parts.push_back(part);
    // getline yields nothing after a final dot, so the empty last part is added by hand.
    // "styles.3." then gives three parts, "styles", "3" and "", and is refused for its empty
    // member name, not for its length. An empty key gives no parts at all.
    if (!key.empty() && key.back() == '.') parts.push_back("");
    return parts;
}

// The player record's groups of values: the dataset their member names come
// from and the members each entry has.
struct Group {
    const char* dataset;
    std::vector<std::string> members;
};
// Maps the first segment of a key path to the dataset that holds its ids. The two names can
// differ: "stories" looks in incidents_field and "opponents" in npcs. "flags" is left out because
// its entries have free names and no dataset; PlayerKeyProblem handles it apart.
const std::map<std::string, Group>& Groups() {
    static const std::map<std::string, Group> groups = {
        {"incidents", {"incidents", {"id", "pool", "count", "closed"}}},
        {"stories", {"incidents_field", {"id", "pool", "count", "closed", "isForExplore"}}},
        {"challengeIncidents", {"incidents_challenge", {"id", "pool", "count", "closed"}}},
        {"styles", {"styles", {"id", "level", "selected", "strike"}}},
        {"spells", {"spells", {"id", "level", "selected"}}},
        {"equipments", {"equipments", {"level", "ignoreCapacity"}}},
        {"books", {"books", {"level"}}},
        {"tasks", {"tasks", {"level"}}},
        {"challenges", {"challenges", {"level"}}},
        {"contests", {"contests", {"id", "level"}}},
        {"opponents", {"npcs", {"id", "count", "victory", "defeated"}}},
    };
    return groups;
}

std::string Quote(const std::string& text) {
    return "\"" + text + "\"";
}

// The number at a dotted key path of a record, where a segment of digits
// selects an array element by position; null when there is none.
NodePtr AtKeyPath(const NodePtr& record, const std::string& key) {
    // Follows one segment at a time: "a.2.b" takes member a, then element 2 if a is an array, then
    // member b. Digits on a node that is not an array are looked up as a member name. An empty key
    // has no segments and returns the record itself, so the caller still has to test that the
    // result is a leaf.
    NodePtr node = record;
    for (const std::string& part : Split(key)) {
        if (!node) return nullptr;
        if (node->IsArray() && ContentSet::IsAllDigits(part)) {
            // A number too large for strtoul comes back as its maximum value, which the comparison
            // with Count turns into null like any other index past the end.
            size_t index = std::strtoul(part.c_str(), nullptr, 10);
            node = index < node->Count() ? node->At(static_cast<long long>(index)) : nullptr;
        } else {
            node = ContentSet::Member(node, part);
        }
    }
    return node;
}

}  // namespace

RuleChecker::RuleChecker(const ContentSet& content, ContentProblems& problems, Scope scope)
    : content_(content), problems_(problems), scope_(std::move(scope)) {}

void RuleChecker::Report(const std::string& path, const std::string& message) {
    problems_.Add(scope_.dataset, scope_.record, path, message);
}

// A null list passes, since a record may leave a list out. A wrong kind is only reported here, so
// callers test the list again before they walk it.
void RuleChecker::CheckList(const NodePtr& list, const std::string& path) {
    if (list && !list->IsArray()) Report(path, "must be a list");
}

// Returns the problem as text, or an empty string for a good key; the caller picks the path to
// report it under. The whole key is tried as an attribute first, then as a path. "styles.12.level"
// needs a record 12 in styles and "level" among the members of that group. With write set, an
// attribute that can be read but not written is a problem too.
std::string RuleChecker::PlayerKeyProblem(const ContentSet& content, const std::string& key, bool write) {
    if (key.empty()) return "no attribute or key path given";
    if (const Property* property = Player::PropertyTableOfPlayer().Find(key)) {
        if (write && !property->write) return Quote(key) + " is read-only: the operation is skipped";
        return {};
    }
    std::vector<std::string> parts = Split(key);
    const auto& groups = Groups();
    // May be the end iterator here; it is dereferenced only after the test for an unknown group
    // further down. parts[0] exists because a key that is not empty splits into at least one part.
    auto group = groups.find(parts[0]);
    if (parts.size() == 1) {
        if (group != groups.end() || key == "flags")
            return Quote(key) + " is a group of values, not a number" +
                   (write ? std::string(": the operation is skipped") : "");
        return Quote(key) + " is no player attribute";
    }
    if (parts[0] == "flags") {
        // "flags.met" passes, while "flags.7", "flags." and "flags.a.b" are refused.
        if (parts.size() != 2 || parts[1].empty() || ContentSet::IsAllDigits(parts[1]))
            return "a flag is written \"flags.<name>\" with a name that is not a number";
        return {};
    }
    if (Player::PropertyTableOfPlayer().Find(parts[0]))
        return Quote(parts[0]) + " is an attribute, not a group of values";
    if (group == groups.end()) return Quote(key) + " is no player attribute or key path";
    if (parts.size() != 3) return "key path " + Quote(key) + " should read " + parts[0] + ".<id>.<member>";
    std::string id = parts[1];
    // The trailing underscore belongs to the entry's name and not to the npc's id:
    // "opponents.wolf_.count" is looked up as "wolf" in npcs.
    if (parts[0] == "opponents") {
        if (id.empty() || id.back() != '_') return "an opponent's entry is named by its id followed by \"_\"";
        id.pop_back();
    }
    if (!content.HasId(group->second.dataset, id))
        return "no record " + Quote(id) + " in " + group->second.dataset;
    const auto& members = group->second.members;
    if (std::find(members.begin(), members.end(), parts[2]) == members.end())
        return Quote(parts[2]) + " is no member of a " + parts[0] + " entry";
    return {};
}

void RuleChecker::Variables(const NodePtr& context) {
    if (!scope_.variables) return;
    CheckList(scope_.variables, "variables");
    if (!scope_.variables->IsArray()) return;
    for (size_t i = 0; i < scope_.variables->Count(); ++i) {
        // The chain starts with the variable's own position, so one that refers to itself is
        // caught on its first step. If 0 refers to 1 and 1 to 0, the walk from 0 holds {0, 1} when
        // it meets 0 again and reports the loop at variables.1.value.
        walking_ = {static_cast<long>(i)};
        Variable(scope_.variables->At(static_cast<long long>(i)), "variables." + std::to_string(i), context);
    }
    walking_.clear();
}

// Checks a reference into the record's variable list and then the variable it points to. With
// three variables, positions 0 to 2 are accepted; with no list the count is 0 and every position
// is out of range. Problems inside the target are filed under its place in the list, not under the
// reference that led there.
void RuleChecker::Position(const std::string& text, const std::string& path, const NodePtr& context) {
    if (!ContentSet::IsInteger(text)) {
        Report(path, "variable position " + Quote(text) + " is not an integer");
        return;
    }
    long position = std::strtol(text.c_str(), nullptr, 10);
    size_t count = scope_.variables && scope_.variables->IsArray() ? scope_.variables->Count() : 0;
    if (position < 0 || static_cast<size_t>(position) >= count) {
        Report(path, "variable position " + text + " is outside the record's " + std::to_string(count) +
                         " variables");
        return;
    }
    // Must come before the recursion, which would not end on a loop.
    if (std::find(walking_.begin(), walking_.end(), position) != walking_.end()) {
        Report(path, "variable positions refer to each other in a loop");
        return;
    }
    walking_.push_back(position);
    Variable(scope_.variables->At(position), "variables." + std::to_string(position), context);
    // Only positions on the current chain count. Taking this one off again lets two branches of a
    // variable refer to the same position without being mistaken for a loop.
    walking_.pop_back();
}

// Checks the source, which decides how value is read, then the modifier with its nested variable.
// A problem with the first does not stop the second. The context is the record that "growth" and
// "model" read from; when it is null, the checks that need it are skipped.
void RuleChecker::Variable(const NodePtr& variable, const std::string& path, const NodePtr& context) {
    if (!variable || !variable->IsObject()) {
        Report(path, "a variable must be an object");
        return;
    }
    const std::string source = ContentSet::Text(variable, "source");
    const std::string value = ContentSet::Text(variable, "value");
    const std::string valuePath = path + ".value";
    if (source == "constant" || source == "percent") {
        if (!ContentSet::IsNumber(value)) Report(valuePath, Quote(value) + " is not a number");
    } else if (source == "variable") {
        Position(value, valuePath, context);
    } else if (source == "self" || source == "opponent") {
        if (source == "opponent" && !scope_.battle)
            Report(path + ".source", "\"opponent\" reads 0 outside a battle");
        // Checked as a read, so attributes that cannot be written are accepted here.
        std::string problem = PlayerKeyProblem(content_, value, false);
        if (!problem.empty()) Report(valuePath, problem);
    } else if (source == "coreExtra") {
        // rfind with position 0 can match only at the start, which makes it a prefix test. The
        // name must also be in the attribute table.
        if (value.rfind("core", 0) != 0 || !Player::PropertyTableOfPlayer().Find(value))
            Report(valuePath, Quote(value) + " is no foundation level (coreFighting, coreTolerance, …)");
    } else if (source == "growth") {
        if (!OneOf(value, {"x", "y", "z"})) {
            Report(valuePath, "growth reads \"x\", \"y\" or \"z\", not " + Quote(value));
        } else if (context) {
            if (ContentSet::Text(context, "playerLevelKey").empty())
                Report(path + ".source",
                       "growth needs a technique's playerLevelKey, which this record lacks");
            // Either key is enough: for "x", a record with xBase but no xGrowth passes.
            if (!ContentSet::Member(context, value + "Base") &&
                !ContentSet::Member(context, value + "Growth"))
                Report(valuePath, "the record has no " + value + "Base or " + value + "Growth: reads 0");
        }
    } else if (source == "model") {
        if (context) {
            NodePtr target = AtKeyPath(context, value);
            if (!target || !target->IsLeaf() || !ContentSet::IsNumber(target->Value()))
                Report(valuePath, "the record has no number at " + Quote(value));
        }
    } else if (source.empty()) {
        Report(path + ".source", "no source: the variable reads 0");
    } else {
        Report(path + ".source", "unknown source " + Quote(source));
    }

    const std::string modifier = ContentSet::Text(variable, "modifier");
    NodePtr nested = ContentSet::Member(variable, "variable");
    // The empty modifier is let through here and handled by the next branch, where a nested
    // variable would have no effect. A missing nested variable is reported for "multiply" alone;
    // "add" and "minus" pass without one.
    if (!OneOf(modifier, {"", "add", "minus", "multiply"})) {
        Report(path + ".modifier", "unknown modifier " + Quote(modifier));
    } else if (modifier.empty()) {
        if (nested) Report(path + ".variable", "ignored without a modifier");
    } else if (!nested) {
        if (modifier == "multiply") Report(path + ".modifier", "multiply without a nested variable gives 0");
    } else {
        // walking_ is kept as it is, so a loop that runs through a nested variable's reference is
        // found as well.
        Variable(nested, path + ".variable", context);
    }
}

void RuleChecker::Conditions(const NodePtr& list, const std::string& path, const NodePtr& context) {
    CheckList(list, path);
    if (!list || !list->IsArray()) return;
    for (size_t i = 0; i < list->Count(); ++i) {
        const std::string at = path + "." + std::to_string(i);
        NodePtr condition = list->At(static_cast<long long>(i));
        if (!condition->IsObject()) {
            Report(at, "a condition must be an object");
            continue;
        }
        std::string comparison = ContentSet::Text(condition, "comparison");
        if (!OneOf(comparison, {">", ">=", "<", "<=", "==", "!="}))
            Report(at + ".comparison",
                   "unknown comparison " + Quote(comparison) + ": the condition is always false");
        for (const char* side : {"leftVariable", "rightVariable"}) {
            NodePtr variable = ContentSet::Member(condition, side);
            if (!variable) {
                Report(at + "." + side, "missing");
                continue;
            }
            // Each side begins its own chain. The side is not itself an entry of the variable
            // list, so the chain starts empty, unlike in Variables.
            walking_.clear();
            Variable(variable, at + "." + side, context);
        }
    }
}

void RuleChecker::Operations(const NodePtr& list, const std::string& path, const NodePtr& context) {
    CheckList(list, path);
    if (!list || !list->IsArray()) return;
    const int highest = content_.HighestPosition();
    for (size_t i = 0; i < list->Count(); ++i) {
        const std::string at = path + "." + std::to_string(i);
        NodePtr operation = list->At(static_cast<long long>(i));
        if (!operation->IsObject()) {
            Report(at, "an operation must be an object");
            continue;
        }
        const std::string type = ContentSet::Text(operation, "type");
        const std::string key = ContentSet::Text(operation, "propertyKey");
        const std::string value = ContentSet::Text(operation, "value");
        // Here propertyKey names a dataset and value an id in it. This has to be settled before
        // the common checks, because PlayerKeyProblem would refuse a bare "styles" or "spells" as
        // a group of values.
        if (type == "obtain") {
            if (key != "styles" && key != "spells")
                Report(at + ".propertyKey", "obtain takes \"styles\" or \"spells\", not " + Quote(key));
            else if (!content_.HasId(key, value))
                Report(at + ".value", "no record " + Quote(value) + " in " + key);
            continue;
        }
        if (!OneOf(type, {"set", "add", "minus", "multiply"}))
            Report(at + ".type", "unknown type " + Quote(type) + ": the value is written back unchanged");
        std::string problem = PlayerKeyProblem(content_, key, true);
        if (!problem.empty()) Report(at + ".propertyKey", problem);
        std::string useVariable = ContentSet::Text(operation, "useVariable");
        if (!useVariable.empty() && !ContentSet::IsBool(useVariable))
            Report(at + ".useVariable", "must be true or false, not " + Quote(useVariable));
        // The flag changes what value means: a position in the variable list when true, otherwise
        // a literal number.
        if (ContentSet::IsTrue(useVariable)) {
            walking_.clear();
            Position(value, at + ".value", context);
        } else if (!ContentSet::IsNumber(value)) {
            Report(at + ".value", Quote(value) + " is not a number");
        } else if (type == "set") {
            // Only "set" gives the final value outright; the result of the other types depends on
            // what the player has at the time. Both bounds are inclusive, and a key without bounds
            // accepts any number.
            auto bounds = AttributeBounds::Of(key, highest);
            double number = std::strtod(value.c_str(), nullptr);
            if (bounds &&
                (number < static_cast<double>(bounds->low) || number > static_cast<double>(bounds->high)))
                Report(at + ".value", "sets " + key + " to " + value + ", outside its bounds " +
                                          std::to_string(bounds->low) + "…" + std::to_string(bounds->high));
        }
    }
}

// Differs from Operations in that the amount is always a variable position, never a literal. With
// routines set, each entry needs an integer duration too, and spell narrows which durations are
// accepted.
void RuleChecker::BattleOperations(const NodePtr& list, const std::string& path, const NodePtr& context,
                                   bool routines, bool spell) {
    CheckList(list, path);
    if (!list || !list->IsArray()) return;
    for (size_t i = 0; i < list->Count(); ++i) {
        const std::string at = path + "." + std::to_string(i);
        NodePtr operation = list->At(static_cast<long long>(i));
        if (!operation->IsObject()) {
            Report(at, "a battle operation must be an object");
            continue;
        }
        std::string target = ContentSet::Text(operation, "target");
        if (!OneOf(target, {"self", "opponent"}))
            Report(at + ".target",
                   Quote(target) + " is neither \"self\" nor \"opponent\" (it acts on the opponent)");
        std::string type = ContentSet::Text(operation, "type");
        if (!OneOf(type, {"set", "add", "minus", "multiply"}))
            Report(at + ".type", "unknown type " + Quote(type) + ": the value stays unchanged");
        std::string problem = PlayerKeyProblem(content_, ContentSet::Text(operation, "propertyKey"), true);
        if (!problem.empty()) Report(at + ".propertyKey", problem);
        walking_.clear();
        Position(ContentSet::Text(operation, "variableIndex"), at + ".variableIndex", context);

        std::string limit = ContentSet::Text(operation, "limitType");
        std::string limitKey = ContentSet::Text(operation, "limitPropertyKey");
        // limitType decides how limitPropertyKey is read: as an attribute name, a literal number
        // or a variable position. With an empty type or ">=0" the key is not looked at.
        if (limit == "upper" || limit == "lower") {
            if (!Player::PropertyTableOfPlayer().Find(limitKey))
                Report(at + ".limitPropertyKey", Quote(limitKey) + " is no fighter attribute");
        } else if (limit == "upperConstant" || limit == "lowerConstant") {
            if (!ContentSet::IsNumber(limitKey))
                Report(at + ".limitPropertyKey", Quote(limitKey) + " is not a number");
        } else if (limit == "upperVariable" || limit == "lowerVarialbe") {
            walking_.clear();
            Position(limitKey, at + ".limitPropertyKey", context);
        } else if (limit == "lowerVariable") {
            Report(at + ".limitType", "the lower variable bound is spelt \"lowerVarialbe\"");
        } else if (!limit.empty() && limit != ">=0") {
            Report(at + ".limitType", "unknown limit type " + Quote(limit));
        }

        // Skips the rest of the loop body, so any check meant for all battle operations has to
        // stand above this line.
        if (!routines) continue;
        std::string duration = ContentSet::Text(operation, "duration");
        if (!ContentSet::IsInteger(duration))
            Report(at + ".duration", "duration " + Quote(duration) + " is not an integer");
        else if (spell && std::strtol(duration.c_str(), nullptr, 10) > 0)
            Report(at + ".duration", "a spell's routine repeats only with duration 0 or less");
    }
}

}  // namespace Tamarind::Data
