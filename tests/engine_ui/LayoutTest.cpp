/*
 * Checks LayoutLibrary, which loads layouts by name from a text or a folder, collects their
 * problems and hands out node trees. LibraryWithMarker gives most tests a library that knows one
 * component, whose config refers to a label by path, so that such references can be tested as
 * well. Loading already builds a tree, and that tree becomes the first instance. Several tests
 * therefore compare the first instance with later ones, or change it and check that the next is
 * unaffected.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/json/JsonParser.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutLibrary.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/Table.h"

using namespace engine::ui;

namespace {

// A component a layout can attach, recording the label its config names.
struct Marker : Component {
    // Points into the node's own tree and owns nothing; null when the path finds no node or one
    // that is not a label.
    Label* target = nullptr;
};

LayoutLibrary LibraryWithMarker() {
    LayoutLibrary library;
    // Registered before any layout is loaded, because a component unknown at load is reported as
    // an error.
    library.components().Register(
        "Marker", [](Node& node, engine::json::JsonNode& config, ComponentContext& context) {
            auto& marker = node.AddComponent<Marker>();
            // The path is looked up below the node that carries the component, so its children
            // must be built by the time this runs. A path that leads nowhere is reported through
            // the context.
            marker.target = dynamic_cast<Label*>(context.ResolveNode("label", config.Get("label")->Value()));
        });
    return library;
}

std::vector<std::string> Errors(const LayoutLibrary& library) {
    std::vector<std::string> out;
    for (const auto& e : library.errors()) out.push_back(e.ToString());
    return out;
}

}  // namespace

TEST(Layout, BuildsTheDescribedTreeWithWidgetsTweensAndComponents) {
    auto library = LibraryWithMarker();
    // LoadText returns false as soon as anything is reported, even if the layout is usable, so
    // true here means no problem at all. On failure the errors are printed.
    ASSERT_TRUE(library.LoadText("card", R"({
        "name": "Card", "type": "panel", "size": [400, 300], "color": "#102030",
        "children": [
            {"name": "Title", "type": "label", "position": [10, 20], "size": [380, 40], "text": "標題",
             "fontSize": 30, "align": "center", "color": "#ffcc00"},
            {"name": "Ok", "type": "button", "anchor": "bottom", "pivot": "bottom", "size": [120, 50],
             "text": "確定", "enabled": false},
            {"name": "Bar", "type": "progress", "size": [200, 20], "value": 0.25,
             "tweens": [{"name": "fill", "kind": "fill", "to": 1, "duration": 0.5, "delay": 0.1}]},
            {"name": "List", "type": "table", "cellSize": [380, 40],
             "template": {"name": "Row", "type": "label", "size": [380, 40]}}
        ],
        "components": [{"type": "Marker", "label": "Title"}]
    })",
                                 "card.json"))
        << testing::PrintToString(Errors(library));

    auto card = library.Instantiate("card");
    ASSERT_TRUE(card);
    auto* title = card->FindAs<Label>("Title");
    ASSERT_TRUE(title);
    EXPECT_EQ(title->text(), "標題");
    EXPECT_EQ(title->hAlign, Label::Align::Center);
    EXPECT_EQ(title->fontSize, 30);
    auto* ok = card->FindAs<Button>("Ok");
    ASSERT_TRUE(ok);
    EXPECT_FALSE(ok->enabled);
    EXPECT_EQ(ok->DisplayText(), "確定");
    // A point name stands for fractions of the area: bottom is half way across and all the way
    // down, as y grows downwards.
    EXPECT_EQ(ok->anchor, (Vec2{0.5f, 1}));
    Tween* fill = card->Find("Bar")->FindTween("fill");
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->from[0], 0.25f);  // an omitted "from" starts where the node stands
    // The delay counts as well: 0.1 + 0.5 = 0.6.
    EXPECT_DOUBLE_EQ(fill->TotalTime(), 0.6);
    auto* list = card->FindAs<Table>("List");
    ASSERT_TRUE(list && list->entryTemplate);
    EXPECT_EQ(list->AddEntry()->name, "Row");
    EXPECT_EQ(list->AddEntry()->name, "Row");  // each entry is a fresh tree
    // Only the added entries are children; the template is held apart from them.
    EXPECT_EQ(list->children().size(), 2u);
    auto* marker = card->GetComponent<Marker>();
    ASSERT_TRUE(marker);
    // The same pointer, so the path was resolved within this very instance.
    EXPECT_EQ(marker->target, title);
    // Two instances share nothing.
    EXPECT_NE(library.Instantiate("card")->Find("Title"), card->Find("Title"));
}

TEST(Layout, ProblemsNameTheFileAndTheNodePathAndTheRestStillBuilds) {
    struct Case {
        const char* layout;
        // The beginning of the first error reported, not necessarily all of it.
        const char* error;
    } cases[] = {
        {R"({"name": "S", "children": [{"name": "A", "type": "buton"}]})",
         "s.json: S/A: unknown type 'buton'"},
        {R"({"name": "S", "children": [{"name": "A", "colour": "#fff"}]})",
         "s.json: S/A: unknown key 'colour' for a node"},
        {R"({"name": "S", "children": [{"name": "P", "children": [{"name": "L", "type": "label", "fontSize": "big"}]}]})",
         "s.json: S/P/L: 'fontSize' must be a number"},
        {R"({"name": "S", "children": [{"type": "label"}]})", "s.json: S/#0: a node needs a \"name\""},
        {R"({"name": "S", "size": [1, 2, 3]})", "s.json: S: 'size' must be [width, height] or \"fill\""},
        {R"({"name": "S", "pivot": "middle"})",
         "s.json: S: 'pivot' must be [x, y] or a point name such as \"center\""},
        {R"({"name": "S", "tint": "red"})",
         "s.json: S: 'tint' must be a colour \"#rrggbb\" or \"#rrggbbaa\""},
        {R"({"name": "S", "tweens": [{"kind": "wobble", "to": 1}]})",
         "s.json: S tween #0: 'kind' must be position, scale, rotation, alpha, color or fill"},
        {R"({"name": "S", "tweens": [{"kind": "position", "to": 5}]})",
         "s.json: S tween #0: 'to' must be a value for a position tween"},
        {R"({"name": "S", "components": [{"type": "Nope"}]})", "s.json: S: unknown component 'Nope'"},
        {R"({"name": "S", "components": [{"type": "Marker", "label": "X/Y"}]})",
         "s.json: S Marker: 'label': no node 'X/Y' below this node (no child 'X')"},
        {R"({"name": "S", "children": [{"name": "T", "type": "table", "template": {"name": "R", "type": "x"}}]})",
         "s.json: S/T/template/R: unknown type 'x'"},
        {R"({"name": "S",)", "s.json: 1:"},
        {R"(["not", "a", "node"])", "s.json: a layout must be one node (a JSON object)"},
    };
    for (const auto& c : cases) {
        // A new library per case, so errors()[0] belongs to this layout.
        auto library = LibraryWithMarker();
        EXPECT_FALSE(library.LoadText("s", c.layout, "s.json")) << c.layout;
        ASSERT_FALSE(library.errors().empty()) << c.layout;
        // Matches at the start only. The broken JSON case gives just "s.json: 1:", which checks
        // the file and the line but leaves the parser's wording free.
        EXPECT_EQ(library.errors()[0].ToString().rfind(c.error, 0), 0u)
            << c.layout << "\n  got: " << library.errors()[0].ToString();
    }
    // A bad child is left out; its siblings and the layout remain.
    auto library = LibraryWithMarker();
    // The result is ignored because it is false here: the bad child is reported, but the layout is
    // kept.
    library.LoadText("s", R"({"name": "S", "children": [{"name": "A", "type": "buton"}, {"name": "B"}]})",
                     "s.json");
    auto s = library.Instantiate("s");
    ASSERT_TRUE(s);
    EXPECT_EQ(s->Find("A"), nullptr);
    EXPECT_NE(s->Find("B"), nullptr);
}

TEST(Layout, AFolderLoadsEveryFileAndAnUnknownLayoutIsNothing) {
    LayoutLibrary library;
    // The shipped layouts must all load cleanly (they name only the toolkit's own widgets
    // and the game's components, which the game registers; here unknown components are
    // the only problems allowed).
    library.LoadDirectory(std::filesystem::path(TAMARIND_SOURCE_ROOT) / "assets" / "layouts");
    for (const auto& e : library.errors())
        EXPECT_NE(e.message.find("unknown component"), std::string::npos) << e.ToString();
    // The layout's name is its file name without the extension.
    EXPECT_TRUE(library.Has("demo"));
    EXPECT_EQ(library.Instantiate("missing"), nullptr);
    // A missing folder is a plain false, not an exception.
    EXPECT_FALSE(library.LoadDirectory("/nonexistent/layouts"));
}

namespace {
// Every node's path and type, depth first: what two builds of a layout must share.
void Describe(const Node& node, const std::string& path, std::vector<std::string>& out) {
    // The path holds the ancestors' names, each followed by a slash: the root S gives "S:" and its
    // child A gives "S/A:", each followed by the type name.
    out.push_back(path + node.name + ":" + node.TypeName());
    for (const auto& child : node.children()) Describe(*child, path + node.name + "/", out);
}
std::vector<std::string> Describe(const std::shared_ptr<Node>& node) {
    std::vector<std::string> out;
    // A null tree gives an empty list, which the caller can tell from a real tree, since that has
    // at least its root.
    if (node) Describe(*node, "", out);
    return out;
}
}  // namespace

TEST(Layout, TheTreeBuiltAtLoadIsTheFirstInstanceAndLaterOnesAreFresh) {
    auto library = LibraryWithMarker();
    ASSERT_TRUE(library.LoadText(
        "s", R"({"name": "S", "children": [{"name": "A", "type": "label", "text": "甲"}]})", "s.json"));
    auto first = library.Instantiate("s");
    ASSERT_TRUE(first);
    // The first instance is altered in two ways, a text and an extra child; neither may show up in
    // the next one, so instances must not be copies of a tree already handed out.
    first->FindAs<Label>("A")->SetText("changed");
    first->AddChild(std::make_shared<Node>("Extra"));
    auto second = library.Instantiate("s");
    EXPECT_NE(second, first);
    EXPECT_EQ(second->FindAs<Label>("A")->text(), "甲");
    EXPECT_EQ(second->Find("Extra"), nullptr);
    EXPECT_EQ(library.Instantiate("s")->FindAs<Label>("A")->text(), "甲");

    // A component registered after the load is on the first instance too.
    LayoutLibrary late;
    // Marker is unknown at this point, so the load reports a problem, yet the layout stays
    // available.
    ASSERT_FALSE(late.LoadText("m", R"({"name": "M", "components": [{"type": "Marker"}]})", "m.json"));
    // The tree built at load had no Marker, so the first instance must not simply be that tree as
    // it was. This factory reads no config, as the layout gives no label.
    late.components().Register("Marker", [](Node& node, engine::json::JsonNode&, ComponentContext&) {
        node.AddComponent<Marker>();
    });
    auto m = late.Instantiate("m");
    ASSERT_TRUE(m);
    EXPECT_NE(m->GetComponent<Marker>(), nullptr);
}

TEST(Layout, EveryShippedLayoutsFirstInstanceIsItsFreshBuild) {
    namespace fs = std::filesystem;
    // The shipped layouts, and beside them files with problems, reported in the files' order.
    const fs::path folder = fs::temp_directory_path() / ("layouts-" + std::to_string(::getpid()));
    // Clears what an earlier run with the same process id may have left: copying onto files that
    // exist would throw.
    fs::remove_all(folder);
    // Creates the folder and copies the files directly in it, without going into subfolders.
    fs::copy(fs::path(TAMARIND_SOURCE_ROOT) / "assets" / "layouts", folder);
    // The temporary stream closes at the end of the statement, so each file is complete before the
    // folder is loaded.
    auto write = [&](const char* name, const char* text) { std::ofstream(folder / name) << text; };
    // The prefixes put this file before the shipped ones and zz_list after them, so the first and
    // last errors show that files are loaded in name order.
    write("aa_bad.json", R"({"name": "S", "children": [{"name": "A", "type": "buton"}, {"name": "B"}]})");
    write("mm_broken.json", R"({"name": "S",)");
    write("zz_list.json", R"(["not", "a", "node"])");

    auto library = LibraryWithMarker();
    EXPECT_FALSE(library.LoadDirectory(folder));
    // Removed before anything is instantiated, so later builds must work from what the library
    // kept in memory.
    fs::remove_all(folder);

    // At least one for each of the three files written above; shipped layouts add their unknown
    // components.
    ASSERT_GE(library.errors().size(), 3u);
    EXPECT_EQ(library.errors().front().file, (folder / "aa_bad.json").string());
    EXPECT_EQ(library.errors().back().file, (folder / "zz_list.json").string());
    // aa_bad lost only a child and is kept. The other two give no root node at all, one being cut
    // short and one a list.
    EXPECT_TRUE(library.Has("aa_bad") && library.Has("game"));
    EXPECT_FALSE(library.Has("mm_broken") || library.Has("zz_list"));
    for (const auto& name : library.Names()) {
        // The first instance is the tree built at load, the later ones fresh builds.
        const auto first = Describe(library.Instantiate(name));
        // An empty list would mean no tree came back, and the comparisons below would then pass
        // without checking anything.
        EXPECT_FALSE(first.empty()) << name;
        EXPECT_EQ(Describe(library.Instantiate(name)), first) << name;
        // Asked a third time, so that two fresh builds are compared and not only the first of
        // them.
        EXPECT_EQ(Describe(library.Instantiate(name)), first) << name;
    }
}
