// The record base's reading and writing rules, as tables of cases.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <limits>
#include <set>

#include "engine/json/JsonParser.h"
#include "engine/log/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/resources/Resources.h"
#include "engine/runtime/Random.h"
#include "game/Controller/MainController.h"
#include "game/Data/Model.h"

using Tamarind::Controller::MainController;
using Tamarind::Data::LabelListener;
using Tamarind::Data::MakeProperty;
using Tamarind::Data::Model;
using Tamarind::Data::PropertyTable;
using Tamarind::Data::PropertyValue;

namespace {

// A text that does not parse is reported against the calling test together with the text itself,
// but the function still returns, with a model over whatever the parser gave.
Model FromText(const char* text) {
    auto node = engine::json::Parse(text);
    EXPECT_TRUE(node) << text;
    return Model(node);
}

// Numbers and flags are strings here, since the typed reads convert from text. "big" is one above
// the largest int, "smallest" is exactly the lowest one and "belowSmallest" is one less, so both
// ends of the range are covered.
const char* kDoc = R"({
  "name": "阿明", "cash": "35", "half": "2.5", "blank": "", "word": "abc", "big": "2147483648",
  "smallest": "-2147483648", "belowSmallest": "-2147483649",
  "flag": "True", "lower": "true", "upper": "TRUE", "one": "1", "spaced": " 42 ", "neg": "-5",
  "levels": [ {"price": "10"}, {"price": "20"}, {"price": "30"} ],
  "styles": { "s01": {"level": "3"}, "s02": {"level": "4"} },
  "obj": {"k": "v"}
})";

}  // namespace

TEST(ModelRead, TypedReadsAndTheirMessages) {
    Model m = FromText(kDoc);
    // One row per way a path can end. A number picks by position in arrays and objects alike, so
    // styles.0.level reads s01 and gives 3. Failures are text that is no whole number in range, a
    // missing member, a step through a plain value, and a position that does not exist, whether
    // too high or negative.
    struct IntCase {
        const char* key;
        int expected;
        bool fails;
    } ints[] = {
        {"cash", 35, false},
        {"neg", -5, false},
        {"spaced", 42, false},
        {"levels.2.price", 30, false},
        {"styles.0.level", 3, false},
        {"styles.1.level", 4, false},
        {"half", 0, true},
        {"blank", 0, true},
        {"word", 0, true},
        {"missing", 0, true},
        {"big", 0, true},
        {"smallest", std::numeric_limits<int>::min(), false},
        {"belowSmallest", 0, true},
        {"name.x", 0, true},
        {"obj.7", 0, true},
        {"levels.-1.price", 0, true},
    };
    for (const auto& c : ints) {
        // The message is one static text shared by all models and stays until it is replaced, so
        // each case has to clear it or it would see the failure of the case before.
        MainController::exceptionMessage.clear();
        EXPECT_EQ(m.Get<int>(c.key), c.expected) << c.key;
        // Without a type argument, Get must give the same answer as the int read.
        EXPECT_EQ(m.Get(c.key), c.expected) << c.key;
        if (c.fails) {
            // Only the start and the end of the message are fixed; the reason between them differs
            // from one failure to the next.
            EXPECT_TRUE(MainController::exceptionMessage.starts_with(
                "Failed to get property value. Returned type's default value. [error = "))
                << c.key << ": " << MainController::exceptionMessage;
            EXPECT_TRUE(MainController::exceptionMessage.ends_with(", key = " + std::string(c.key) +
                                                                   ", default = 0]"))
                << MainController::exceptionMessage;
        } else {
            EXPECT_EQ(MainController::exceptionMessage, "") << c.key;
        }
    }

    // Spaces around a number are accepted, but spaces alone are not. A comma is no decimal
    // separator, "nan" is refused, and 1e99, which is too large for a float, gives 0 and not
    // infinity.
    struct FloatCase {
        const char* text;
        float expected;
        bool ok;
    } floats[] = {
        {"2.5", 2.5f, true}, {" 2.5 ", 2.5f, true}, {"-3", -3.0f, true}, {"1e2", 100.0f, true},
        {".5", 0.5f, true},  {"", 0, false},        {"+", 0, false},     {"1,5", 0, false},
        {"abc", 0, false},   {"nan", 0, false},     {"1e99", 0, false},  {"   ", 0, false},
    };
    for (const auto& c : floats) {
        // Writing the text into a fresh model and reading it back lets one key serve every row.
        Model f = FromText("{}");
        f.Set("v", c.text);
        MainController::exceptionMessage.clear();
        EXPECT_EQ(f.Get<float>("v"), c.expected) << "'" << c.text << "'";
        EXPECT_EQ(MainController::exceptionMessage.empty(), c.ok) << "'" << c.text << "'";
    }

    // "true" is accepted in the three letter cases tried here, but "1" is not a flag. A missing
    // key counts as a failure for bool, unlike for text further down.
    struct BoolCase {
        const char* key;
        bool expected;
        bool fails;
    } bools[] = {{"flag", true, false},
                 {"lower", true, false},
                 {"upper", true, false},
                 {"one", false, true},
                 {"missing", false, true}};
    for (const auto& c : bools) {
        MainController::exceptionMessage.clear();
        EXPECT_EQ(m.Get<bool>(c.key), c.expected) << c.key;
        EXPECT_EQ(!MainController::exceptionMessage.empty(), c.fails) << c.key;
        if (c.fails) {
            EXPECT_TRUE(MainController::exceptionMessage.ends_with("default = False]"));
        }
    }

    // Text: absent keys give empty text without a message; stepping through a leaf is a failure.
    MainController::exceptionMessage.clear();
    EXPECT_EQ(m.Get<std::string>("name"), "阿明");
    EXPECT_EQ(m.Get<std::string>("missing.deeper"), "");
    EXPECT_EQ(MainController::exceptionMessage, "");
    EXPECT_EQ(m.Get<std::string>("name.x.y"), "");
    EXPECT_TRUE(MainController::exceptionMessage.ends_with("key = name.x.y, default = ]"));
    EXPECT_EQ(m.Get<std::string>("obj"), "");  // an object's value text is empty
}

TEST(ModelRead, NoNodeOrEmptyKeyAnswersDefaultsSilently) {
    Model none;
    // The message is cleared once and checked once at the end, so none of the calls in between may
    // leave one.
    MainController::exceptionMessage.clear();
    EXPECT_EQ(none.Get<int>("a"), 0);
    EXPECT_FALSE(none.HasKey("a"));
    // GetJSON hands back a node that can be dereferenced even when the model has none, so callers
    // can chain calls on the result.
    EXPECT_EQ(none.GetJSON("a")->Value(), "");
    EXPECT_TRUE(none.GetCollection().empty());
    none.Set("a", 5);  // ignored
    EXPECT_FALSE(none.HasNode());
    Model m = FromText(kDoc);
    EXPECT_EQ(m.Get<int>(""), 0);
    EXPECT_EQ(MainController::exceptionMessage, "");
}

TEST(ModelRead, HasKeyAndGetJSON) {
    Model m = FromText(kDoc);
    // HasKey asks for a value with text in it, so an empty string, an object and an array all
    // answer false without a message. "0" is a position and finds the first member, the name. "99"
    // is a position past the end, and that is reported, while a missing name is not.
    struct Case {
        const char* key;
        bool expected;
        bool message;
    } cases[] = {
        {"name", true, false},    {"blank", false, false},      {"obj", false, false},
        {"levels", false, false}, {"missing", false, false},    {"0", true, false},
        {"99", false, true},      {"styles.s01", false, false},
    };
    for (const auto& c : cases) {
        MainController::exceptionMessage.clear();
        EXPECT_EQ(m.HasKey(c.key), c.expected) << c.key;
        EXPECT_EQ(!MainController::exceptionMessage.empty(), c.message) << c.key;
    }
    EXPECT_TRUE(MainController::exceptionMessage.empty());
    // The last row of the table left the message empty, so the failing look-up is repeated here to
    // compare its full text.
    m.HasKey("99");
    EXPECT_EQ(MainController::exceptionMessage,
              "Failed to get property value. Returned false. [error = no member at that position, key = 99]");
    // When the model's own node is a plain value, asking for a member is an error, whereas an
    // object that lacks the name just answers false.
    Model leaf(engine::json::JsonNode::MakeLeaf("5"));
    EXPECT_FALSE(leaf.HasKey("a"));
    EXPECT_EQ(
        MainController::exceptionMessage,
        "Failed to get property value. Returned false. [error = a plain value has no members, key = a]");

    EXPECT_EQ(m.GetJSON("levels.1")->ToString(), R"({"price":"20"})");
    // A missing member comes back as a node marked absent and not as a null pointer.
    EXPECT_TRUE(m.GetJSON("styles.s09")->IsAbsent());
    MainController::exceptionMessage.clear();
    EXPECT_EQ(m.GetJSON("name.a.b")->Value(), "");
    EXPECT_TRUE(
        MainController::exceptionMessage.starts_with("Failed to get JSON. Returned empty. [error = "));
    EXPECT_TRUE(MainController::exceptionMessage.ends_with(", key = name.a.b]"));
}

// Every value is stored as a string, with flags spelled "True" and "False", which the bool read
// accepts again. Objects missing along the path are created, and members keep the order in which
// they were first written.
TEST(ModelWrite, SetStoresStringsAndCreatesPaths) {
    Model m = FromText("{}");
    m.Set("a.b.c", "x");
    m.Set("n", -5);
    m.Set("t", true);
    m.Set("f", false);
    // This creates a member named "0", whereas a read of styles.0 takes the member at position 0.
    // The two agree here because it is the only member.
    m.Set("styles.0.level", 7);  // a numeric segment is a member name when writing
    EXPECT_EQ(m.ToString(),
              R"({"a":{"b":{"c":"x"}}, "n":"-5", "t":"True", "f":"False", "styles":{"0":{"level":"7"}}})");
    EXPECT_EQ(m.Get<std::string>("n"), "-5");
    EXPECT_EQ(m.Get<bool>("t"), true);

    // Replacing an object with a leaf, and writing through a leaf, at any depth (dropped).
    m.Set("a", "flat");
    // The copy is taken after "a" has become a leaf, so it can show that the three writes below
    // change nothing.
    const std::string flat = m.ToString();
    // A leaf on the way ends the write: it is neither replaced by an object nor given members,
    // whether it is one step or several above the end of the path.
    m.Set("n.deeper", 1);
    m.Set("a.b.c.d", "x");
    m.Set("styles.0.level.x.y", 2);
    EXPECT_EQ(m.ToString(), flat);
    EXPECT_EQ(m.Get<std::string>("a"), "flat");
    EXPECT_EQ(m.Get<int>("n"), -5);

    // Under a name in an array, a write appends.
    Model arr = FromText(R"({"list":["a"]})");
    // The name in the last segment is not kept, since array entries have none; the value simply
    // goes to the end.
    arr.Set("list.whatever", "b");
    EXPECT_EQ(arr.ToString(), R"({"list":[ "a", "b" ]})");

    // Views share their node.
    Model other(m.jsonNode);
    other.Set("shared", 1);
    EXPECT_EQ(m.Get<int>("shared"), 1);
}

TEST(ModelCollection, OrderAndRandomOrder) {
    Model m = FromText(R"({"list":["a","b","c","d","e","f","g","h"], "map":{"x":"1","y":"2"}})");
    auto texts = [](const std::vector<Model>& list) {
        std::vector<std::string> out;
        for (auto& e : list) out.push_back(e.jsonNode->Value());
        return out;
    };
    EXPECT_EQ(texts(m.GetCollection("list")),
              (std::vector<std::string>{"a", "b", "c", "d", "e", "f", "g", "h"}));
    // An object gives the values of its members in document order; their names are not part of the
    // result.
    EXPECT_EQ(texts(m.GetCollection("map")), (std::vector<std::string>{"1", "2"}));
    // Without a key the members of the root are listed, here "list" and "map".
    EXPECT_EQ(m.GetCollection().size(), 2u);
    EXPECT_TRUE(m.GetCollection("absent").empty());
    EXPECT_TRUE(m.GetCollection("list.0").empty());  // one segment only, by name

    // A fixed seed makes the ten shuffles the same in every run, so the check for more than one
    // order cannot pass on one run and fail on another.
    engine::Random::Current().Seed(7);
    std::set<std::vector<std::string>> orders;
    for (int i = 0; i < 10; ++i) {
        auto shuffled = texts(m.GetCollection("list", true));
        // The entries are in alphabetical order in the document, so a sorted copy can be compared
        // with the plain list. This shows that shuffling loses and repeats nothing, and that it
        // leaves the stored order alone.
        auto sorted = shuffled;
        std::sort(sorted.begin(), sorted.end());
        EXPECT_EQ(sorted, texts(m.GetCollection("list")));
        orders.insert(shuffled);
    }
    EXPECT_GT(orders.size(), 1u);
}

namespace {
struct CountingLabel : LabelListener {
    int refreshes = 0;
    void Refresh() override { ++refreshes; }
};

// A record type with one bounded property, as content and player records declare them.
class Purse : public Model {
public:
    using Model::Model;
    int cash() const { return Get<int>("cash"); }
    // The bounds live in the setter only, so a direct Set("cash", 500) would store 500.
    void SetCash(int value) { Set("cash", std::clamp(value, 0, 100)); }
    int doubled() const { return cash() * 2; }
    // The table is built on the first call and shared by all purses, and being static it stays
    // valid for whoever holds the pointer. "doubled" is given a reader only, as it is computed
    // from cash.
    const PropertyTable* Properties() const override {
        static const PropertyTable table{MakeProperty<&Purse::cash, &Purse::SetCash>("cash"),
                                         MakeProperty<&Purse::doubled>("doubled")};
        return &table;
    }
};
}  // namespace

TEST(ModelLabels, RefreshOnExactlyTheWrittenKey) {
    Model m = FromText("{}");
    // The test owns the labels through these pointers, so resetting one of them below is enough to
    // make the label go away.
    auto exact = std::make_shared<CountingLabel>();
    auto parent = std::make_shared<CountingLabel>();
    m.AddListener("styles.s01.level", exact);
    m.AddListener("styles", parent);
    m.Set("styles.s01.level", 3);
    m.Set("styles.s01.level", 3);  // unchanged value still refreshes
    m.Set("other", 1);
    EXPECT_EQ(exact->refreshes, 2);
    // A write to styles.s01.level does not reach a label on "styles": listeners match the full
    // key, not a parent of it.
    EXPECT_EQ(parent->refreshes, 0);
    exact.reset();  // a label that went away is simply skipped
    m.Set("styles.s01.level", 4);
    EXPECT_EQ(parent->refreshes, 0);

    // Labels of one key refresh in the order they registered, each once however often it registered.
    std::vector<int> order;
    struct OrderedLabel : LabelListener {
        std::vector<int>* order = nullptr;
        int id = 0;
        void Refresh() override { order->push_back(id); }
    };
    // Keeps the labels alive until the write that should refresh them.
    std::vector<std::shared_ptr<OrderedLabel>> labels;
    // The ids are out of order on purpose of the check: a refresh sorted by id would give 1, 2, 3
    // and not the order of registration.
    for (int id : {3, 1, 2}) {
        labels.push_back(std::make_shared<OrderedLabel>());
        labels.back()->order = &order;
        labels.back()->id = id;
        m.AddListener("cash", labels.back());
    }
    // The first label registers again. It must neither refresh twice nor move to the end, so the
    // result is still 3, 1, 2.
    m.AddListener("cash", labels.front());
    m.Set("cash", 5);
    EXPECT_EQ(order, (std::vector<int>{3, 1, 2}));
}

// Reading and writing by name go through the property table when it has the name, and otherwise
// use the name as a key path. "doubled" is not in the JSON at all, yet gives 40 × 2 = 80 through
// its reader, while "raw" has no property and is read from the JSON as an int.
TEST(ModelIndexer, PropertyTableFirstThenKeyPath) {
    Purse p(engine::json::Parse(R"({"cash":"40","raw":"9","txt":"hi"})"));
    EXPECT_EQ(std::get<int>(p.Item("cash")), 40);
    EXPECT_EQ(std::get<int>(p.Item("doubled")), 80);
    EXPECT_EQ(std::get<int>(p.Item("raw")), 9);
    EXPECT_EQ(std::get<int>(p.Item("Cash")), 0);  // names are case-sensitive; falls back to the key path
    // The table's writer calls SetCash, which limits 500 to 100; the plain key path would have
    // stored 500.
    p.SetItem("cash", PropertyValue(500));        // through the writer: bounds apply
    EXPECT_EQ(p.cash(), 100);
    p.SetItem("free", PropertyValue(2.5f));  // no property: stored as text
    EXPECT_EQ(p.Get<std::string>("free"), "2.5");
    p.SetItem("flag", PropertyValue(true));
    EXPECT_EQ(p.Get<std::string>("flag"), "True");
}

TEST(ModelInit, BuiltInThenCacheThenFallback) {
    // The process id in the directory name keeps test processes that run at the same time from
    // sharing files.
    auto dir = std::filesystem::temp_directory_path() / ("tamarind-model-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir / "Data");
    std::ofstream(dir / "Data" / "things.json") << R"([{"id":"built-in"}])";
    std::ofstream(dir / "Data" / "broken.json") << R"([{"id":)";
    // Resources and preferences are process-wide, so they must be in place before the first Init
    // and taken out again at the end.
    engine::Resources::SetCurrent(std::make_shared<engine::Resources>(dir));
    auto prefs = std::make_shared<engine::PreferenceStore>();
    engine::PreferenceStore::SetCurrent(prefs);
    engine::Log::SetEcho(false);

    Model builtIn("things");
    builtIn.Init();
    EXPECT_EQ(builtIn.Get<std::string>("0.id"), "built-in");

    // The cached copy is found under "gamedata_" followed by the model's name, and it wins over
    // the built-in file when both exist. Each step uses a new model, so nothing loaded earlier can
    // be mistaken for the result.
    prefs->SetString("gamedata_things", R"([{"id":"cached"}])");
    Model cached("things");
    cached.Init();
    EXPECT_EQ(cached.Get<std::string>("0.id"), "cached");

    prefs->SetString("gamedata_things", "[{\"id\":");  // a cached copy that no longer parses
    Model fallback("things");
    fallback.Init();
    EXPECT_EQ(fallback.Get<std::string>("0.id"), "built-in");

    prefs->SetString("gamedata_orphan", "[]");  // cached, but no built-in resource: stays empty
    Model orphan("orphan");
    orphan.Init();
    EXPECT_FALSE(orphan.HasNode());
    // There is no cached copy to turn to here, and the built-in text is cut off in the middle, so
    // Init leaves the model without a node.
    Model broken("broken");
    broken.Init();
    EXPECT_FALSE(broken.HasNode());
    // One log line must hold both the resource's name and "1:"; the flag stays true once such a
    // line has been found.
    bool logged = false;
    for (auto& line : engine::Log::Recent())
        logged |= line.text.find("broken") != std::string::npos && line.text.find("1:") != std::string::npos;
    EXPECT_TRUE(logged);

    // The shared state is put back before the directory is deleted, so later tests in this process
    // do not load from a place that no longer exists.
    engine::Resources::SetCurrent(nullptr);
    engine::PreferenceStore::SetCurrent(nullptr);
    engine::Log::SetEcho(true);
    std::filesystem::remove_all(dir);
}
