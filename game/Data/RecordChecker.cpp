/*
 * Checks content records and collects each problem in a shared list instead of stopping at the
 * first. Check walks one dataset and notes the dataset and record id in members, which Report
 * attaches to each message. Record then chooses the checks by dataset name: small helpers test
 * single keys, and a RuleChecker made for the record tests its variables, conditions and
 * operations. The helpers therefore depend on Check having set those members first.
 */
#include "game/Data/RecordChecker.h"

#include <climits>
#include <cstdlib>
#include <set>

#include "game/Data/AttributeBounds.h"
#include "game/Data/Player.h"
#include "game/Data/RuleChecker.h"

namespace Tamarind::Data {

using engine::json::NodePtr;

namespace {
// Stands for "no upper limit" in Integer, which then leaves the right side of the range blank in
// its message: "-1 is outside 0…". An open lower end is given as LONG_MIN.
constexpr long kAny = LONG_MAX;

std::string Quote(const std::string& text) {
    return "\"" + text + "\"";
}

// Keys of a player record that hold entries by id. PlayerRecord tests these before it asks the
// property table, and requires an object for each.
const std::set<std::string>& PlayerGroups() {
    static const std::set<std::string> groups = {
        "styles",    "spells",  "equipments",         "books",     "tasks", "challenges", "contests",
        "incidents", "stories", "challengeIncidents", "opponents", "flags"};
    return groups;
}
// Keys of a player record whose values PlayerRecord accepts in its loop without a look at the
// content. Of these, "name" is still required by a separate check after the loop.
const std::set<std::string>& PlayerTexts() {
    static const std::set<std::string> texts = {"id",         "name",     "description",   "title",
                                                "sprite",     "socketId", "bundleVersion", "lastIncidentId",
                                                "lastStoryId"};
    return texts;
}

// Whether an operation list raises the player's level at `key` (the levelled
// records must: nothing else does).
bool RaisesLevel(const NodePtr& list, const std::string& key) {
    // One "add" with an amount above 0 on exactly this key is enough. strtod reads the leading
    // number, so "1" counts, while "0" and "-1" do not. Any conditions on the operation are not
    // considered.
    if (!list || !list->IsArray()) return false;
    for (const NodePtr& operation : list->Children())
        if (ContentSet::Text(operation, "propertyKey") == key &&
            ContentSet::Text(operation, "type") == "add" &&
            std::strtod(ContentSet::Text(operation, "value").c_str(), nullptr) > 0)
            return true;
    return false;
}
}  // namespace

RecordChecker::RecordChecker(const ContentSet& content, ContentProblems& problems)
    : content_(content), problems_(problems) {}

void RecordChecker::Report(const std::string& path, const std::string& message) {
    problems_.Add(dataset_, record_, path, message);
}

// A missing key is reported only when it is required, while a present one must be an integer
// within low and high, both included. `within` changes only the reported path: `record` must
// already be the nested object. With key "level" and within "styles.kick" the path reads
// "styles.kick.level".
void RecordChecker::Integer(const NodePtr& record, const std::string& key, long low, long high, bool required,
                            const std::string& within) {
    const std::string path = within.empty() ? key : within + "." + key;
    NodePtr member = ContentSet::Member(record, key);
    if (!member) {
        if (required) Report(path, "missing");
        return;
    }
    // An object or array has no single text, so it is tested, and quoted in the message, as an
    // empty one.
    std::string text = member->IsLeaf() ? member->Value() : "";
    if (!ContentSet::IsInteger(text)) {
        Report(path, Quote(text) + " is not an integer");
        return;
    }
    // strtol clamps a number too large for long to LONG_MAX, so it is still reported against a
    // limit such as 9999.
    long value = std::strtol(text.c_str(), nullptr, 10);
    if (value < low || (high != kAny && value > high))
        Report(path, text + " is outside " + (low == LONG_MIN ? std::string("") : std::to_string(low)) + "…" +
                         (high == kAny ? std::string("") : std::to_string(high)));
}

// The key is optional: absence is accepted, and only a present value that is no number is
// reported. Bool treats its key the same way, whereas Text always requires one.
void RecordChecker::Number(const NodePtr& record, const std::string& key) {
    NodePtr member = ContentSet::Member(record, key);
    if (member && !(member->IsLeaf() && ContentSet::IsNumber(member->Value())))
        Report(key, Quote(member->IsLeaf() ? member->Value() : "") + " is not a number");
}

void RecordChecker::Bool(const NodePtr& record, const std::string& key) {
    NodePtr member = ContentSet::Member(record, key);
    if (member && !(member->IsLeaf() && ContentSet::IsBool(member->Value())))
        Report(key, "must be true or false");
}

void RecordChecker::Text(const NodePtr& record, const std::string& key) {
    if (ContentSet::Text(record, key).empty()) Report(key, "missing or empty");
}

void RecordChecker::Reference(const NodePtr& record, const std::string& key, const std::string& dataset) {
    std::string id = ContentSet::Text(record, key);
    if (!content_.HasId(dataset, id)) Report(key, "no record " + Quote(id) + " in " + dataset);
}

void RecordChecker::Check(const std::string& dataset) {
    dataset_ = dataset;
    std::set<std::string> seen;  // a later record with a used id is never found: not checked further
    for (const NodePtr& record : content_.Records(dataset)) {
        // Set before any check runs, because Report, Incident and Technique read the id from this
        // member and do not receive it as an argument.
        record_ = ContentSet::Text(record, "id");
        // The object test comes first, so an entry that is not an object never claims an id and
        // cannot hide a later, real record with the same one.
        if (record->IsObject() && seen.insert(record_).second) Record(dataset, record);
    }
}

// The branches compare whole dataset names, except for the incident datasets, which share a
// prefix. A dataset that matches no branch gets no checks, so a new one needs a branch here.
void RecordChecker::Record(const std::string& dataset, const NodePtr& record) {
    // Upper limit for the work positions that tasks and challenges name, and an input to the
    // attribute bounds of foundations.
    const int highest = content_.HighestPosition();
    const std::string id = record_;
    RuleChecker rules(content_, problems_, {dataset, id, ContentSet::Member(record, "variables"), false});
    // Shared by the branches whose records have both variables and conditions. Books, equipments
    // and entertainments call the rule checks themselves, as they have operations but no
    // conditions checked here.
    auto ownRules = [&]() {
        rules.Variables(record);
        rules.Conditions(ContentSet::Member(record, "conditions"), "conditions", record);
    };
    if (dataset == "workPositions") {
        Text(record, "name");
        Integer(record, "level", 0, kAny, true);
        Integer(record, "workExperience", 1, 9999, true);
        Integer(record, "dailySalary", 0, kAny, true);
        Integer(record, "monthlySalary", 0, kAny);
    } else if (dataset == "tasks") {
        Text(record, "name");
        Integer(record, "taskType", 1, 3, true);
        Integer(record, "workPosition", 0, highest, true);
        Integer(record, "maxLevel", 1, kAny, true);
        Integer(record, "rate", 0, kAny, true);
        for (const char* reward : {"workExperience", "health", "mana", "attack", "tackle"})
            Integer(record, reward, 0, kAny);
    } else if (dataset == "titles") {
        Text(record, "name");
        Integer(record, "level", 0, kAny);
        Integer(record, "exposureMax", 0, 500, true);
    } else if (dataset == "foundations") {
        Text(record, "name");
        std::string key = ContentSet::Text(record, "propertyKey");
        auto bounds = AttributeBounds::Of(key, highest);
        // rfind with position 0 tests for a prefix. The prefix alone is not enough: a key that
        // starts with "core" but has no known bounds is reported too.
        if (key.rfind("core", 0) != 0 || !bounds)
            Report("propertyKey", Quote(key) + " is no foundation level (coreFighting, coreTolerance, …)");
        Integer(record, "rate", 0, kAny, true);
        // A foundation may not promise more levels than its attribute can hold. If the key has no
        // bounds, that is already reported above, and an open limit avoids a second message for
        // the same cause.
        Integer(record, "maxLevel", 1, bounds ? static_cast<long>(bounds->high) : kAny, true);
        Integer(record, "experienceBase", 0, kAny, true);
        Integer(record, "experienceGrowth", 0, kAny);
        Bool(record, "inborn");
    } else if (dataset == "characters" || dataset == "npcs") {
        PlayerRecord(record, dataset == "npcs");
    } else if (dataset == "endings") {
        Text(record, "name");
        Text(record, "spriteName");
        Integer(record, "typeId", 0, kAny);
        ownRules();
    } else if (dataset == "notices") {
        Text(record, "text");
    } else if (dataset == "districts") {
        Text(record, "name");
        Text(record, "spriteName");
        Integer(record, "exposureRequired", 0, 500, true);
        Integer(record, "x", LONG_MIN, kAny, true);
        Integer(record, "y", LONG_MIN, kAny, true);
        std::string pool = ContentSet::Text(record, "pool");
        // "hk05" passes this test, while "hk00" and "ab05" are reported. The search for stories
        // runs only for a name that passes, so a pool gets at most one message here.
        if (pool.rfind("hk", 0) != 0 || pool == "hk00")
            Report("pool", "a district's pool starts with \"hk\" and is not the shared \"hk00\"");
        else if (!content_.HasPool("incidents_field", pool))
            Report("pool", "no story of incidents_field has the pool " + Quote(pool));
        // Takes in each dataset whose name starts with "incidents"; Incident tells them apart
        // again for the pool check.
        ownRules();
    } else if (dataset.rfind("incidents", 0) == 0) {
        Incident(dataset, record);
    } else if (dataset == "challenges") {
        Text(record, "name");
        Integer(record, "maxLevel", 1, kAny, true);
        Integer(record, "workPosition", 0, highest, true);
        Integer(record, "experience", 0, kAny, true);
        std::string pool = ContentSet::Text(record, "pool");
        // Incident makes the opposite check, so a pool used on only one side is reported from
        // whichever side has it. Districts and field incidents are paired in the same way.
        if (!content_.HasPool("incidents_challenge", pool))
            Report("pool", "no incident of incidents_challenge has the pool " + Quote(pool));
    } else if (dataset == "chapters" || dataset == "episodes") {
        Text(record, "name");
        Text(record, "finishedName");
        std::string district = ContentSet::Text(record, "districtId");
        // The shared "hk00" is accepted without a lookup, so it needs no district record.
        if (district != "hk00" && !content_.HasId("districts", district))
            Report("districtId", "no district " + Quote(district) + " (nor the shared \"hk00\")");
        ownRules();
    } else if (dataset == "books" || dataset == "equipments") {
        // The two datasets differ only in their flags and in the name, which is required of books
        // alone. Levels, operations and the rule on raising the level are common to both.
        Bool(record, dataset == "books" ? "maxLevelHide" : "ignoreCapacity");
        if (dataset == "books") {
            Text(record, "name");
            Bool(record, "notForSale");
        }
        Levels(record, false);
        rules.Variables(record);
        rules.Operations(ContentSet::Member(record, "operations"), "operations", record);
        // Built from the dataset and id, for example "books.b1.level". A record copied under a new
        // id whose operations still name the old key is therefore reported.
        std::string level = dataset + "." + id + ".level";
        if (!RaisesLevel(ContentSet::Member(record, "operations"), level))
            Report("operations", "never add to " + level + ": every step would buy the first level again");
    } else if (dataset == "contests") {
        Text(record, "name");
        Levels(record, true);
        ownRules();
        for (const char* list : {"operations", "levelOperations", "maxLevelOperations"})
            rules.Operations(ContentSet::Member(record, list), list, record);
        std::string level = "contests." + id + ".level";
        // Only levelOperations is searched. An add in operations or maxLevelOperations does not
        // satisfy this check, even though those lists are checked as operations above.
        if (!RaisesLevel(ContentSet::Member(record, "levelOperations"), level))
            Report("levelOperations", "never add to " + level + ": a won stage would be fought again");
    } else if (dataset == "entertainments") {
        Text(record, "name");
        // The notice is looked up under the entertainment's own id, so renaming one means renaming
        // the other.
        if (!content_.HasId("notices", id))
            Report("id", "no notice " + Quote(id) + ": nothing shows after it");
        rules.Variables(record);
        rules.Operations(ContentSet::Member(record, "operations"), "operations", record);
    } else if (dataset == "styles" || dataset == "spells") {
        Technique(dataset, record, dataset == "spells");
    }
}

// Checks one story or challenge incident: its flags, its pool, its conditions and then each
// option. How the pool is checked depends on the dataset: field pools must belong to a district,
// challenge pools to a challenge, and for other incident datasets the pool only has to be present.
void RecordChecker::Incident(const std::string& dataset, const NodePtr& record) {
    Text(record, "name");
    Integer(record, "neutraility", 1, 3, true);
    Integer(record, "rate", 0, kAny, true);
    for (const char* flag : {"onceOnly", "isForExplore", "randomOptionSequence"}) Bool(record, flag);
    std::string pool = ContentSet::Text(record, "pool");
    if (dataset == "incidents_field") {
        // Stays false when no district names this pool. The shared "hk00" is exempt in the test
        // below, since the districts branch of Record forbids a district to use it.
        bool districtPool = false;
        for (const NodePtr& district : content_.Records("districts"))
            districtPool = districtPool || ContentSet::Text(district, "pool") == pool;
        if (pool != "hk00" && !districtPool)
            Report("pool",
                   "no district explores the pool " + Quote(pool) + " (nor is it the shared \"hk00\")");
    } else if (dataset == "incidents_challenge") {
        if (!content_.HasPool("challenges", pool))
            Report("pool", "no challenge draws from the pool " + Quote(pool));
    } else if (pool.empty()) {
        Report("pool", "missing or empty");
    }
    RuleChecker rules(content_, problems_,
                      {dataset, record_, ContentSet::Member(record, "variables"), false});
    rules.Variables(nullptr);
    rules.Conditions(ContentSet::Member(record, "conditions"), "conditions", record);
    NodePtr options = ContentSet::Member(record, "options");
    if (!options || !options->IsArray() || options->Count() == 0) {
        Report("options", "an incident needs at least one option");
        return;
    }
    for (size_t i = 0; i < options->Count(); ++i) {
        NodePtr option = options->At(static_cast<long long>(i));
        // Positions count from 0, so a problem in the first option is reported under "options.0".
        std::string at = "options." + std::to_string(i);
        if (!option->IsObject()) {
            Report(at, "an option must be an object");
            // The checks below read members of the option, so anything but an object is skipped;
            // the remaining options are still checked.
            continue;
        }
        if (ContentSet::Text(option, "description").empty()) Report(at + ".description", "missing or empty");
        std::string showAd = ContentSet::Text(option, "showAd");
        // Not done through Bool, which would report the bare key and lose the option's position.
        // The flag is optional, so an empty text passes.
        if (!showAd.empty() && !ContentSet::IsBool(showAd)) Report(at + ".showAd", "must be true or false");
        std::string npc = ContentSet::Text(option, "npc");
        NodePtr defeat = ContentSet::Member(option, "defeatOperations");
        // An npc makes the option a battle: the opponent must exist and resultType must be exactly
        // "1", "2" or "3". Without an npc, a defeat list with entries is reported, while an absent
        // or empty one is accepted.
        if (!npc.empty()) {
            if (!content_.HasId("npcs", npc)) Report(at + ".npc", "no record " + Quote(npc) + " in npcs");
            std::string type = ContentSet::Text(option, "resultType");
            if (type != "1" && type != "2" && type != "3")
                Report(at + ".resultType", "a battle option's resultType is 1, 2 or 3, not " + Quote(type));
        } else if (defeat && defeat->IsArray() && defeat->Count() > 0) {
            Report(at + ".defeatOperations", "run only after a lost battle, and this option has no npc");
        }
        rules.Operations(ContentSet::Member(option, "operations"), at + ".operations", option);
        // Runs with or without an npc, so the operations in a misplaced defeat list are still
        // checked one by one.
        rules.Operations(defeat, at + ".defeatOperations", option);
    }
}

// Checks a character or an opponent. The loop sorts each key present into one kind and reports
// what does not belong; the checks after it cover what must be there, which a loop over present
// keys cannot notice. Only the ending differs: opponents need isNPC and ai, characters a starting
// set of styles and spells.
void RecordChecker::PlayerRecord(const NodePtr& record, bool npc) {
    const int highest = content_.HighestPosition();
    const auto& table = Player::PropertyTableOfPlayer();
    for (const std::string& key : record->Keys()) {
        NodePtr value = ContentSet::Member(record, key);
        // Groups and texts are handled before the table lookup, so they are accepted even if the
        // property table has no entry for them.
        if (PlayerGroups().count(key)) {
            if (!value->IsObject()) Report(key, "must be an object of entries by id");
            continue;
        }
        if (PlayerTexts().count(key)) continue;
        if (!table.Find(key)) {
            Report(key, Quote(key) + " is no key of a player record");
            continue;
        }
        // Such a key is known to the table, so it passes the lookup above and has to be caught
        // here. The `continue` keeps its value from also being measured against bounds.
        if (AttributeBounds::IsComputed(key)) {
            Report(key, Quote(key) + " is computed on every read; the stored value is never used");
            continue;
        }
        if (AttributeBounds::IsBattleOnly(key)) {
            Report(key, Quote(key) + " is held only during a battle; the stored value is never used");
            continue;
        }
        // These three hold true or false. Each key that gets past them is treated as an integer,
        // so a new boolean property must be added here or its value is reported as no integer.
        if (key == "isNPC" || key == "endless" || key == "completed") {
            Bool(record, key);
            continue;
        }
        // An attribute without bounds may hold any integer, negative ones included; it is still
        // reported if it is not an integer.
        auto bounds = AttributeBounds::Of(key, highest);
        Integer(record, key, bounds ? static_cast<long>(bounds->low) : LONG_MIN,
                bounds ? static_cast<long>(bounds->high) : kAny);
    }
    std::string explode = ContentSet::Text(record, "explodeBase");
    long stored = std::strtol(explode.c_str(), nullptr, 10);
    // With 120 subtracted, 1 becomes -119 and 119 becomes -1, so both are reported. 120 gives 0
    // and passes, as does a stored 0, which lies below the range.
    if (ContentSet::IsInteger(explode) && stored >= 1 && stored <= 119)
        Report("explodeBase", explode + " lies in 1…119, where the formula reads it negative (stored − 120)");
    Text(record, "name");
    Techniques(record, "styles");
    Techniques(record, "spells");
    if (npc) {
        if (!ContentSet::IsTrue(ContentSet::Text(record, "isNPC")))
            Report("isNPC", "an opponent needs isNPC true");
        Integer(record, "ai", 0, 3, true);
        // Opponents leave here: the limits on styles and spells below apply to characters only.
        return;
    }
    NodePtr styles = ContentSet::Member(record, "styles");
    // Styles that are absent or not an object count as 0, so the check below reports them. One to
    // three pass; four are reported.
    size_t styleCount = styles && styles->IsObject() ? styles->Count() : 0;
    if (styleCount < 1 || styleCount > 3) Report("styles", "a character starts with one to three styles");
    NodePtr spells = ContentSet::Member(record, "spells");
    if (!spells || !spells->IsObject() || spells->Count() < 1)
        Report("spells", "a character starts with a spell");
}

// Checks the styles or spells a player record owns. `group` serves both as the key in the record
// and as the name of the dataset in which each entry's id must exist, so the two names have to
// stay equal.
void RecordChecker::Techniques(const NodePtr& record, const std::string& group) {
    NodePtr entries = ContentSet::Member(record, group);
    // Nothing is lost by leaving here: PlayerRecord reports a group that is not an object, and
    // requires styles and spells of characters itself.
    if (!entries || !entries->IsObject()) return;
    int strikes = 0;
    for (const std::string& name : entries->Keys()) {
        NodePtr entry = ContentSet::Member(entries, name);
        std::string at = group + "." + name;
        std::string id = ContentSet::Text(entry, "id");
        // This and the lookup below are independent, so an entry with a wrong id that is also
        // unknown gets two messages under the same path.
        if (id != name) Report(at + ".id", "an entry's id must equal its name " + Quote(name));
        if (!content_.HasId(group, id)) Report(at + ".id", "no record " + Quote(id) + " in " + group);
        Integer(entry, "level", 1, kAny, true, at);
        for (const char* flag : {"selected", "strike"}) {
            std::string text = ContentSet::Text(entry, flag);
            if (!text.empty() && !ContentSet::IsBool(text)) Report(at + "." + flag, "must be true or false");
        }
        if (ContentSet::IsTrue(ContentSet::Text(entry, "strike"))) ++strikes;
    }
    // One flagged style or none passes; two are reported. Spells are counted as well but have no
    // such limit.
    if (group == "styles" && strikes > 1) Report(group, "more than one style is flagged as the strike");
}

// Checks the definition of a style or a spell, as opposed to Techniques, which checks the entries
// a player owns. Mana values and the two ignore flags are checked for styles only. The rule checks
// come last and use the battle form of the operations.
void RecordChecker::Technique(const std::string& dataset, const NodePtr& record, bool spell) {
    const std::string id = record_;
    Text(record, "name");
    Text(record, "function");
    Integer(record, "sort", LONG_MIN, kAny);
    Integer(record, "maxLevel", 1, kAny, true);
    Integer(record, "experienceBase", 0, kAny, true);
    Number(record, "experienceGrowth");
    if (!spell) {
        Integer(record, "manaBase", 0, kAny);
        Number(record, "manaGrowth");
        Bool(record, "ignoreDodge");
        Bool(record, "ignoreExplode");
    }
    std::string function = ContentSet::Text(record, "function");
    for (const char* letter : {"x", "y", "z"}) {
        std::string base = std::string(letter) + "Base";
        Number(record, base);
        Number(record, std::string(letter) + "Growth");
        // Text that is no number reads as 0 here, so a bad base can be reported twice: by Number,
        // and below if the description uses its letter.
        bool positive = std::strtod(ContentSet::Text(record, base).c_str(), nullptr) > 0;
        // With the text "Deals $x damage", an xBase of 0 is reported and an xBase of 5 passes. A
        // base of 0 is accepted when the text does not contain "$x".
        if (!positive && function.find(std::string("$") + letter) != std::string::npos)
            Report("function",
                   std::string("shows \"$") + letter + "\" as it is: " + base + " is not above 0");
    }
    std::string levelKey = dataset + "." + id + ".level";
    // For a style with the id "kick" the key must be "styles.kick.level". It repeats the dataset
    // and id, so it has to change whenever the id does.
    if (ContentSet::Text(record, "playerLevelKey") != levelKey)
        Report("playerLevelKey", "should be " + Quote(levelKey) + ", where the owner's level is kept");
    // The last value is true here and false for the checkers made in Record and Incident, which
    // use Operations and not BattleOperations.
    RuleChecker rules(content_, problems_, {dataset, id, ContentSet::Member(record, "variables"), true});
    rules.Variables(record);
    rules.Conditions(ContentSet::Member(record, "conditions"), "conditions", record);
    rules.BattleOperations(ContentSet::Member(record, "operations"), "operations", record, false, spell);
    // Routines go through the same check as operations; only the fourth argument tells the two
    // lists apart.
    rules.BattleOperations(ContentSet::Member(record, "routines"), "routines", record, true, spell);
}

// Checks the steps of a contest, book or equipment. Each step needs a price; a contest step also
// needs an existing opponent, while a step of the other two needs a name.
void RecordChecker::Levels(const NodePtr& record, bool contest) {
    NodePtr levels = ContentSet::Member(record, "levels");
    if (!levels || !levels->IsArray() || levels->Count() == 0) {
        Report("levels", "needs at least one level (without, it counts as finished at level 0)");
        return;
    }
    for (size_t i = 0; i < levels->Count(); ++i) {
        NodePtr level = levels->At(static_cast<long long>(i));
        std::string at = "levels." + std::to_string(i);
        std::string price = ContentSet::Text(level, "price");
        // A price is required, so a missing one is reported as well. 0 is allowed and -1 is not;
        // the sign is looked at only after the text has proved to be an integer.
        if (!ContentSet::IsInteger(price) || std::strtol(price.c_str(), nullptr, 10) < 0)
            Report(at + ".price", Quote(price) + " is not an integer price of 0 or more");
        if (contest) {
            std::string npc = ContentSet::Text(level, "npc");
            if (!content_.HasId("npcs", npc)) Report(at + ".npc", "no record " + Quote(npc) + " in npcs");
        } else if (ContentSet::Text(level, "name").empty()) {
            Report(at + ".name", "missing or empty");
        }
    }
}

}  // namespace Tamarind::Data
