/*
 * Checks how a table turns a collection of records into entries. Init makes one entry per record
 * from the layout's template, names it, fills its keyed labels, and then calls the optional entry
 * step with the record and the entry's widgets. The tests read the result back from the node tree,
 * by entry name and position, and one of them taps the stage to reach a button. Calling Init again
 * replaces the former entries.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BindingFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Table.h"
#include "game/Controller/MainController.h"
#include "game/Helper/TableEntryHelper.h"
#include "game/Helper/TableHelper.h"

using engine::ui::Button;
using engine::ui::Label;
using engine::ui::Node;
using Tamarind::Controller::MainController;
using Tamarind::Data::Model;
using Tamarind::Helper::TableEntryHelper;
using Tamarind::Helper::TableHelper;

namespace {

// A scrolled list whose entries show "name" and "level".
const char* kList = R"({"name": "Screen", "children": [
    {"name": "Scroll", "type": "scroll", "size": [400, 100], "children": [
        {"name": "List", "type": "table", "size": [400, 0], "cellSize": [400, 40],
         "components": [{"type": "TableHelper"}],
         "template": {"name": "Entry", "size": [400, 40], "children": [
             {"name": "Name", "type": "label", "text": "layout name"},
             {"name": "Level", "type": "label", "text": "layout level"},
             {"name": "Go", "type": "button", "size": [400, 40]},
             {"name": "Icon", "type": "sprite"}],
          "components": [{"type": "TableEntryHelper", "keys": ["name", "level"], "labels": ["Name", "Level"],
                          "buttons": ["Go"], "gameObjects": ["Icon"]}]}}]}]})";

// Splits a JSON array into one record per element. The wrapping Model is a temporary, so the tests
// use the records after it is gone.
std::vector<Model> Records(const char* json) {
    return Model(engine::json::Parse(json)).GetCollection();
}

// Keeps the order of the children, so comparing the result checks the order of the entries as well
// as their names.
std::vector<std::string> Names(const Node& table) {
    std::vector<std::string> names;
    for (const auto& child : table.children()) names.push_back(child->name);
    return names;
}

}  // namespace

TEST(TableHelper, EntriesAreNamedByIdOrElseByPosition) {
    BindingScene scene;
    auto& screen = scene.Show(kList);
    auto* table = screen.Find("Scroll/List")->GetComponent<TableHelper>();
    // The message is static and shared by all tests, so one left by an earlier test would fail the
    // check below.
    MainController::exceptionMessage.clear();
    table->Init(
        Records(R"([{"id":"a","name":"甲"},{"name":"乙"},{"id":"","name":"丙"},{"id":"d"},{"level":"1"}])"));
    // Positions count from zero over the whole collection, including records that have an id: the
    // record after "a" is "1", not "0". An empty id counts as none, so the third entry is "2".
    EXPECT_EQ(Names(*screen.Find("Scroll/List")), (std::vector<std::string>{"a", "1", "2", "d", "4"}));
    EXPECT_EQ(MainController::exceptionMessage, "");  // a record without "id" is no failed read
    EXPECT_EQ(screen.FindAs<Label>("Scroll/List/1/Name")->text(), "乙");
    // Rebuilding starts from scratch.
    table->Init(Records(R"([{"name":"丁"}])"));
    // The five earlier entries are gone, and positions start from 0 again.
    EXPECT_EQ(Names(*screen.Find("Scroll/List")), (std::vector<std::string>{"0"}));
}

TEST(TableHelper, AnEmptyCollectionShowsNothingScrolledToItsStart) {
    BindingScene scene;
    auto& screen = scene.Show(kList);
    auto* table = screen.Find("Scroll/List")->GetComponent<TableHelper>();
    auto* scroll = screen.FindAs<engine::ui::ScrollView>("Scroll");
    table->Init(Records(R"([{"id":"a"},{"id":"b"},{"id":"c"},{"id":"d"}])"));
    // Four rows of 40 make 160 in a view 100 high, which leaves exactly 60 to scroll.
    scroll->ScrollBy({0, 60});
    EXPECT_EQ(scroll->scroll().y, 60);
    table->Init(Records("[]"));
    EXPECT_TRUE(screen.Find("Scroll/List")->children().empty());
    // An offset left at 60 would open the next, shorter list somewhere past its start.
    EXPECT_EQ(scroll->scroll().y, 0);
}

TEST(TableHelper, TheEntryStepGetsTheRecordItsWidgetsAndTheEntryInOrder) {
    BindingScene scene;
    auto& screen = scene.Show(kList);
    auto* list = screen.Find("Scroll/List");
    std::vector<std::string> calls;
    int refreshes = 0;
    list->GetComponent<TableHelper>()->Init(
        Records(R"([{"id":"a","name":"甲","level":"1"},{"id":"b","name":"乙","level":"2","hide":"True"},
                    {"id":"c","name":"丙","level":"3"}])"),
        [&](Model& record, const std::vector<Label*>& labels, const std::vector<Button*>& buttons,
            const std::vector<Node*>& gameObjects, Node& entry) {
            const std::string id = record.Get<std::string>("id");
            calls.push_back(id);
            EXPECT_EQ(entry.name, id);  // the entry's own node, already named
            // A failed ASSERT in here leaves only this callback, not the test. It protects the
            // indexing below but does not stop the later entries.
            ASSERT_EQ(labels.size(), 2u);
            EXPECT_EQ(labels[0], entry.Find("Name"));
            EXPECT_EQ(labels[0]->text(), record.Get<std::string>("name"));  // keyed labels are filled first
            ASSERT_EQ(buttons.size(), 1u);
            EXPECT_EQ(buttons[0], entry.Find("Go"));
            ASSERT_EQ(gameObjects.size(), 1u);
            EXPECT_EQ(gameObjects[0], entry.Find("Icon"));
            // Only the presence of the key counts, not its value. Hiding the entry inside the step
            // is early enough for the table to place the rest without it.
            if (record.HasKey("hide")) entry.Hide();
            // The id is copied because the handler runs long after this step has returned; calls
            // is taken by reference, as it lives to the end of the test.
            buttons[0]->onClick = [&calls, id] { calls.push_back("tap " + id); };
        },
        [&] { ++refreshes; });
    EXPECT_EQ(calls, (std::vector<std::string>{"a", "b", "c"}));
    EXPECT_EQ(refreshes, 3);  // each entry stores the refresh step and refreshes once
    // The hidden entry leaves no gap: "c" takes the second cell.
    EXPECT_EQ(list->Find("c")->position.y, 40);
    // Refreshing one entry runs the shared refresh step once more, not once for each entry.
    list->Find("a")->GetComponent<TableEntryHelper>()->Refresh();
    EXPECT_EQ(refreshes, 4);
    // The second cell covers y 40 to 80, and the "Go" button fills its whole entry, so y 50 hits
    // the button of "c".
    scene.stage.Tap({10, 50});  // the second row shows "c"
    EXPECT_EQ(calls.back(), "tap c");
}

TEST(TableHelper, LabelsAndKeysOfDifferentLengthsKeepTheLayoutTexts) {
    BindingScene scene;
    auto& screen = scene.Show(kList);
    auto* list = screen.Find("Scroll/List");
    auto* helper = list->GetComponent<TableHelper>();
    bool stepRan = false;
    // Give every new entry a third key: keys and labels no longer pair up.
    auto& table = *screen.FindAs<engine::ui::Table>("Scroll/List");
    // The original factory is copied first and captured by value, because the new one both
    // replaces it and calls it. Calling table.entryTemplate from inside would recurse without end.
    auto make = table.entryTemplate;
    table.entryTemplate = [make] {
        auto entry = make();
        // Three keys now face two labels, so no key can be matched to its label by position.
        entry->GetComponent<TableEntryHelper>()->keys.push_back("extra");
        return entry;
    };
    helper->Init(Records(R"([{"id":"a","name":"甲","level":"1"}])"),
                 [&](Model&, const std::vector<Label*>&, const std::vector<Button*>&,
                     const std::vector<Node*>&, Node&) { stepRan = true; });
    // The mismatch only skips filling the labels; the entry is still built, named and passed to
    // the step.
    EXPECT_TRUE(stepRan);
    EXPECT_EQ(screen.FindAs<Label>("Scroll/List/a/Name")->text(), "layout name");
    EXPECT_EQ(screen.FindAs<Label>("Scroll/List/a/Level")->text(), "layout level");
}
