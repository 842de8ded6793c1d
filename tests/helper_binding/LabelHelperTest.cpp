/*
 * Checks how a label follows one key of a data record. Each test builds a small JSON screen, gives
 * the LabelHelper a record or lets it take the controller's current player, calls Init, and then
 * reads the label's text back. A write made through the record refreshes the labels bound to that
 * key, so the order is record, Init, write. A label that still shows "-" has not been filled.
 */
#include <gtest/gtest.h>

#include "BindingFixture.h"
#include "engine/ui/Label.h"
#include "game/Helper/LabelHelper.h"

using Tamarind::Data::Model;
using Tamarind::Helper::LabelHelper;

namespace {

// The first three labels wait for a record handed to them, while "Name" takes the player's. The
// dotted key "stats.fitness" reaches into a nested object. No record in these tests holds "-", so
// that text can only come from the layout.
const char* kLabels = R"({"name": "Screen", "children": [
    {"name": "Cash", "type": "label", "text": "-",
     "components": [{"type": "LabelHelper", "jsonSource": "Model", "propertyKey": "cash"}]},
    {"name": "Mood", "type": "label", "text": "-",
     "components": [{"type": "LabelHelper", "jsonSource": "Model", "propertyKey": "mood"}]},
    {"name": "Deep", "type": "label", "text": "-",
     "components": [{"type": "LabelHelper", "jsonSource": "Model", "propertyKey": "stats.fitness"}]},
    {"name": "Name", "type": "label", "text": "-",
     "components": [{"type": "LabelHelper", "jsonSource": "Player", "propertyKey": "name"}]}
]})";

// The path must name a label on the screen, as the pointer found is used without a check.
std::string Text(engine::ui::Node& screen, const char* path) {
    return screen.FindAs<engine::ui::Label>(path)->text();
}

// The record goes in before Init, because Init reads and binds whatever record the helper holds at
// that moment.
void Bind(engine::ui::Node& screen, const char* path, const std::shared_ptr<Model>& record) {
    auto* helper = screen.Find(path)->GetComponent<LabelHelper>();
    helper->propertyModel = record;
    helper->Init();
}

// A record type whose "price" is its own accessor, not the stored text.
class Shop : public Model {
public:
    using Model::Model;
    // Doubles a different key, so the result cannot be confused with the stored "price".
    int price() const { return Get<int>("base") * 2; }
    // The table is static: it is built on the first call and shared by every Shop, so the returned
    // pointer stays valid after the call.
    const Tamarind::Data::PropertyTable* Properties() const override {
        static const Tamarind::Data::PropertyTable table{Tamarind::Data::MakeProperty<&Shop::price>("price")};
        return &table;
    }
};

}  // namespace

TEST(LabelHelper, AWriteRefreshesExactlyTheLabelsOfThatKey) {
    BindingScene scene;
    auto& screen = scene.Show(kLabels);
    auto record = Record(R"({"cash":"10","mood":"50","stats":{"fitness":"7"}})");
    for (const char* path : {"Cash", "Mood", "Deep"}) Bind(screen, path, record);
    EXPECT_EQ(Text(screen, "Cash"), "10");
    EXPECT_EQ(Text(screen, "Deep"), "7");

    // Each write names one key; only the labels of that exact key change.
    struct Case {
        // All rows write to the same record, so each one starts from the texts the row before left
        // behind. That is why "11" stays in the cash column after the first row; reordering the
        // rows means working out the expected texts again.
        const char* key;
        const char* value;
        const char* cash;
        const char* mood;
        const char* deep;
    } cases[] = {
        {"cash", "11", "11", "50", "7"},
        {"moodMax", "100", "11", "50", "7"},       // no label listens: nothing refreshes
        {"stats.strength", "3", "11", "50", "7"},  // a sibling under the same parent is another key
        {"stats.fitness", "9", "11", "50", "9"},
        {"mood", "60", "11", "60", "9"},
    };
    for (const auto& c : cases) {
        record->Set(c.key, c.value);
        SCOPED_TRACE(c.key);
        EXPECT_EQ(Text(screen, "Cash"), c.cash);
        EXPECT_EQ(Text(screen, "Mood"), c.mood);
        EXPECT_EQ(Text(screen, "Deep"), c.deep);
    }
}

TEST(LabelHelper, UnwrittenChangesStayUnshownUntilTheirKeyIsWritten) {
    BindingScene scene;
    auto& screen = scene.Show(kLabels);
    auto record = Record(R"({"cash":"10","mood":"50"})");
    Bind(screen, "Cash", record);
    Bind(screen, "Mood", record);
    // Writing straight into the JSON tree tells no label. The "cash" write that follows must not
    // bring the mood label along, so it keeps "50" although the tree already holds "99".
    record->jsonNode->Set("mood", engine::json::JsonNode::MakeLeaf("99"));  // not through the record
    record->Set("cash", 12);
    EXPECT_EQ(Text(screen, "Cash"), "12");
    EXPECT_EQ(Text(screen, "Mood"), "50");
    record->Set("mood", 99);
    EXPECT_EQ(Text(screen, "Mood"), "99");
}

TEST(LabelHelper, APlayerLabelFollowsTheCurrentPlayerOfEachGame) {
    BindingScene scene;
    auto& screen = scene.Show(kLabels);
    // Keeps the first player alive after the controller drops it, so that it can still be written
    // to at the end.
    auto first = scene.controller.player;
    auto* name = screen.Find("Name")->GetComponent<LabelHelper>();
    // No record is set here: the layout names "Player" as the source, so Init asks the controller
    // for the current one.
    name->Init();
    EXPECT_EQ(Text(screen, "Name"), "阿強");
    first->Set("name", "阿強仔");
    EXPECT_EQ(Text(screen, "Name"), "阿強仔");

    // A new game: a new player record, and the day cycle binds its labels again.
    scene.controller.player =
        std::make_shared<Tamarind::Data::Player>(engine::json::Parse(R"({"name":"美玲"})"));
    // The second Init has to move the binding as well as the text. If the label stayed bound to
    // the first record, the later write to it would show "舊的".
    name->Init();
    EXPECT_EQ(Text(screen, "Name"), "美玲");
    first->Set("name", "舊的");  // the old game's record no longer shows
    EXPECT_EQ(Text(screen, "Name"), "美玲");
}

TEST(LabelHelper, ReadsThroughTheRecordsOwnAccessor) {
    BindingScene scene;
    auto& screen = scene.Show(R"({"name": "Screen", "children": [{"name": "Price", "type": "label",
        "components": [{"type": "LabelHelper", "jsonSource": "Model", "propertyKey": "price"}]}]})");
    // The accessor gives 21 × 2 = 42; a label reading the raw JSON would show 1.
    auto shop = std::make_shared<Shop>(engine::json::Parse(R"({"base":"21","price":"1"})"));
    Bind(screen, "Price", shop);
    EXPECT_EQ(Text(screen, "Price"), "42");
}

TEST(LabelHelper, WithoutARecordTheLayoutTextStays) {
    // No game running: no controller player, no record from an owner.
    BindingScene scene;
    // The controller is still there but has no player, which covers "Name"; "Cash" covers a helper
    // that nobody gave a record.
    scene.controller.player = nullptr;
    auto& screen = scene.Show(kLabels);
    for (const char* path : {"Name", "Cash"}) {
        auto* helper = screen.Find(path)->GetComponent<LabelHelper>();
        helper->Init();
        // A later Refresh must cope with the missing record just as Init does.
        helper->Refresh();
        EXPECT_EQ(Text(screen, path), "-") << path;
    }
}
