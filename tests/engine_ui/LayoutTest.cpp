#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <string>

#include "engine/json/JsonParser.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutLibrary.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Table.h"

using namespace engine::ui;

namespace {

// A component a layout can attach, recording the label its config names.
struct Marker : Component {
    Label* target = nullptr;
};

LayoutLibrary LibraryWithMarker() {
    LayoutLibrary library;
    library.components().Register(
        "Marker", [](Node& node, engine::json::JsonNode& config, ComponentContext& context) {
            auto& marker = node.AddComponent<Marker>();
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
    EXPECT_EQ(ok->anchor, (Vec2{0.5f, 1}));
    Tween* fill = card->Find("Bar")->FindTween("fill");
    ASSERT_TRUE(fill);
    EXPECT_EQ(fill->from[0], 0.25f);  // an omitted "from" starts where the node stands
    EXPECT_DOUBLE_EQ(fill->TotalTime(), 0.6);
    auto* list = card->FindAs<Table>("List");
    ASSERT_TRUE(list && list->entryTemplate);
    EXPECT_EQ(list->AddEntry()->name, "Row");
    EXPECT_EQ(list->AddEntry()->name, "Row");  // each entry is a fresh tree
    EXPECT_EQ(list->children().size(), 2u);
    auto* marker = card->GetComponent<Marker>();
    ASSERT_TRUE(marker);
    EXPECT_EQ(marker->target, title);
    // Two instances share nothing.
    EXPECT_NE(library.Instantiate("card")->Find("Title"), card->Find("Title"));
}

TEST(Layout, ProblemsNameTheFileAndTheNodePathAndTheRestStillBuilds) {
    struct Case {
        const char* layout;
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
        auto library = LibraryWithMarker();
        EXPECT_FALSE(library.LoadText("s", c.layout, "s.json")) << c.layout;
        ASSERT_FALSE(library.errors().empty()) << c.layout;
        EXPECT_EQ(library.errors()[0].ToString().rfind(c.error, 0), 0u)
            << c.layout << "\n  got: " << library.errors()[0].ToString();
    }
    // A bad child is left out; its siblings and the layout remain.
    auto library = LibraryWithMarker();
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
    EXPECT_TRUE(library.Has("demo"));
    EXPECT_EQ(library.Instantiate("missing"), nullptr);
    EXPECT_FALSE(library.LoadDirectory("/nonexistent/layouts"));
}

TEST(Layout, AnEntryWithManyProblemsReportsEachInOrderAndKeepsItsGoodSettings) {
    auto library = LibraryWithMarker();
    EXPECT_FALSE(library.LoadText("bad", R"({
        "name": "Bad", "type": "panel", "colour": "#fff", "color": 3, "image": "x", "rotation": "1e400",
        "spin": "0x10", "shown": "yes",
        "children": [
            {"name": "L", "type": "label", "text": "紅", "fontSize": 12.5, "align": "middle", "valign": "up",
             "fill": 3},
            {"type": "sprite", "image": ["a"], "quarterTurns": -3},
            5,
            {"name": "Bar", "type": "progress", "value": 0.5,
             "tweens": [{"kind": "fill", "to": 1, "from": "x", "duration": 4000, "ease": "inOut", "bogus": 1},
                        7, {"kind": "position"}]},
            {"name": "T", "type": "table", "columns": 0, "cellSize": [10, "a"],
             "template": {"name": "Row", "type": "label", "bad": 1}},
            {"name": "N", "position": [3], "children": {}, "components": 3}
        ]})",
                                  "bad.json"));
    const std::vector<std::string> expected = {
        "bad.json: Bad: 'rotation' must be a number",
        "bad.json: Bad: 'shown' must be true or false",
        "bad.json: Bad: 'color' must be a colour \"#rrggbb\" or \"#rrggbbaa\"",
        "bad.json: Bad: unknown key 'colour' for a panel",
        "bad.json: Bad/L: 'fontSize' must be a whole number",
        "bad.json: Bad/L: 'valign' must be left, center or right (top, middle or bottom)",
        "bad.json: Bad/L: unknown key 'fill' for a label",
        "bad.json: Bad/#1: a node needs a \"name\"",
        "bad.json: Bad/#1: 'image' must be a text",
        "bad.json: Bad/#2: a node must be an object",
        "bad.json: Bad/Bar tween #0: 'from' must be a value for a fill tween",
        "bad.json: Bad/Bar tween #0: 'duration' must be seconds (a number from 0 to 3600)",
        "bad.json: Bad/Bar tween #0: unknown key 'bogus' for a tween",
        "bad.json: Bad/Bar tween #1: a tween must be an object",
        "bad.json: Bad/Bar tween #2: 'to' must be a value for a position tween",
        "bad.json: Bad/T: 'columns' must be at least 1",
        "bad.json: Bad/T: 'cellSize' must be [x, y]",
        "bad.json: Bad/T/template/Row: unknown key 'bad' for a label",
        "bad.json: Bad/N: 'position' must be [x, y]",
        "bad.json: Bad/N: 'children' must be a list",
        "bad.json: Bad/N: 'components' must be a list",
    };
    EXPECT_EQ(Errors(library), expected);

    auto bad = library.Instantiate("bad");
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->spin, 16);  // a hexadecimal text reads as a number
    auto* panel = dynamic_cast<Panel*>(bad.get());
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->image, "x");
    EXPECT_EQ(panel->color, Color::White());  // the image's, the bad colour left out
    auto* label = bad->FindAs<Label>("L");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "紅");
    EXPECT_EQ(label->hAlign, Label::Align::Center);
    EXPECT_EQ(label->fontSize, 28);
    ASSERT_EQ(bad->children().size(), 5u);  // all but the one that is no object
    auto* sprite = dynamic_cast<Sprite*>(bad->children()[1].get());
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->quarterTurns, 1);
    ASSERT_EQ(bad->Find("Bar")->Tweens().size(), 1u);
    const Tween& fill = *bad->Find("Bar")->Tweens()[0];
    EXPECT_EQ(fill.from[0], 0.5f);
    EXPECT_EQ(fill.ease, Tween::Ease::InOut);
    EXPECT_DOUBLE_EQ(fill.duration, 0.3);
    auto* table = bad->FindAs<Table>("T");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->columns, 1);
    EXPECT_EQ(table->AddEntry()->name, "Row");
}

TEST(Layout, NumberSettingsTakeWhatStrtodReadsWholeAndNothingElse) {
    struct Case {
        const char* value;
        std::optional<float> read;
    } cases[] = {
        {"7", 7.f},
        {"-12", -12.f},
        {"-0", -0.f},
        {"0.25", 0.25f},
        {"1e2", 100.f},
        {"\"0x10\"", 16.f},
        {"\" 0.5\"", 0.5f},
        {"\"+3\"", 3.f},
        {"1234567890123", 1234567890123.f},
        {"0.1", 0.1f},
        {"\"1e400\"", std::nullopt},
        {"\"nan\"", std::nullopt},
        {"\"12px\"", std::nullopt},
        {"\"\"", std::nullopt},
        {"\"-\"", std::nullopt},
        {"[1]", std::nullopt},
        {"true", std::nullopt},
    };
    for (const auto& c : cases) {
        LayoutLibrary library;
        library.LoadText("n", std::string(R"({"name": "N", "rotation": )") + c.value + "}", "n.json");
        auto n = library.Instantiate("n");
        ASSERT_TRUE(n) << c.value;
        if (c.read) {
            EXPECT_TRUE(library.errors().empty()) << c.value;
            EXPECT_EQ(n->rotation, *c.read) << c.value;
            EXPECT_EQ(std::signbit(n->rotation), std::signbit(*c.read)) << c.value;
        } else {
            EXPECT_EQ(Errors(library), std::vector<std::string>{"n.json: N: 'rotation' must be a number"})
                << c.value;
            EXPECT_EQ(n->rotation, 0) << c.value;
        }
    }
}

TEST(Layout, ShippedLayoutsBuildTheirTelltaleNodes) {
    LayoutLibrary library;
    library.LoadDirectory(std::filesystem::path(TAMARIND_SOURCE_ROOT) / "assets" / "layouts");
    auto demo = library.Instantiate("demo");
    ASSERT_TRUE(demo);
    EXPECT_TRUE(demo->stretch);
    EXPECT_EQ(dynamic_cast<Panel&>(*demo).color, Color::FromHex("#1b1f27"));
    auto* subtitle = demo->FindAs<Label>("Header/Subtitle");
    ASSERT_TRUE(subtitle);
    EXPECT_EQ(subtitle->text().rfind("文字可以有[c][ffd54f]金色[/c]", 0), 0u);
    EXPECT_EQ(subtitle->DisplayText().rfind("文字可以有金色、藍色", 0), 0u);
    EXPECT_EQ(subtitle->fontSize, 24);
    auto* coin = demo->FindAs<Sprite>("Card/Coin");
    ASSERT_TRUE(coin);
    EXPECT_EQ(coin->image, "demo/coin");
    EXPECT_EQ(coin->pivot, (Vec2{0.5f, 0.5f}));
    EXPECT_EQ(coin->position, (Vec2{452, 80}));
    EXPECT_EQ(coin->size, (Vec2{44, 44}));
    auto* locked = demo->FindAs<Button>("Buttons/Locked");
    ASSERT_TRUE(locked && locked->Caption());
    EXPECT_FALSE(locked->enabled);
    EXPECT_EQ(locked->Caption()->text(), "未開放");
    EXPECT_TRUE(locked->Caption()->stretch);
    EXPECT_EQ(locked->Caption()->vAlign, Label::Align::Center);
    EXPECT_EQ(demo->FindAs<Button>("Popup/Window/Close")->sound, "back");
    auto* field = demo->FindAs<InputField>("NameField");
    ASSERT_TRUE(field);
    EXPECT_EQ(field->maxLength, 8u);
    EXPECT_EQ(field->placeholder, "輸入新名字（最多八字）");
    EXPECT_TRUE(demo->FindAs<Sprite>("Arrows/Left")->flipX);
    EXPECT_EQ(demo->FindAs<Sprite>("Arrows/Down")->quarterTurns, 1);
    EXPECT_EQ(demo->FindAs<Sprite>("Arrows/Up")->quarterTurns, 3);
    Tween* slide = demo->Find("Arrows/Mover")->FindTween("slide");
    ASSERT_TRUE(slide);
    EXPECT_EQ(slide->kind(), Tween::Kind::Position);
    EXPECT_EQ(slide->from, (std::array<float, 4>{420, 44, 0, 0}));
    EXPECT_EQ(slide->to, (std::array<float, 4>{620, 44, 0, 0}));
    EXPECT_EQ(slide->ease, Tween::Ease::InOut);
    EXPECT_FALSE(demo->Find("Popup")->shown());
    EXPECT_TRUE(demo->Find("Popup/Mask")->blocksInput);
    EXPECT_EQ(demo->Find("Popup/Window")->anchor, (Vec2{0.5f, 0.5f}));
    auto* list = demo->FindAs<Table>("ListFrame/Scroll/List");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->cellSize, (Vec2{640, 72}));
    EXPECT_EQ(list->spacing, (Vec2{0, 8}));
    Node* entry = list->AddEntry();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, "Entry");
    auto* entryName = entry->FindAs<Label>("Name");
    ASSERT_TRUE(entryName);
    EXPECT_FALSE(entryName->wrap);
    EXPECT_EQ(entryName->vAlign, Label::Align::Center);

    auto game = library.Instantiate("game");
    ASSERT_TRUE(game);
    EXPECT_EQ(game->tag, "GameController");
    auto task = library.Instantiate("popup_task");
    ASSERT_TRUE(task);
    EXPECT_FALSE(task->shown());
    Tween* fade = task->FindTween("fade");
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->kind(), Tween::Kind::Alpha);
    EXPECT_DOUBLE_EQ(fade->duration, 0.25);
    EXPECT_EQ(task->FindAs<Label>("Title")->text(), "今日工作");
}

namespace {
// Every node's path and type, depth first: what two builds of a layout must share.
void Describe(const Node& node, const std::string& path, std::vector<std::string>& out) {
    out.push_back(path + node.name + ":" + node.TypeName());
    for (const auto& child : node.children()) Describe(*child, path + node.name + "/", out);
}
std::vector<std::string> Describe(const std::shared_ptr<Node>& node) {
    std::vector<std::string> out;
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
    first->FindAs<Label>("A")->SetText("changed");
    first->AddChild(std::make_shared<Node>("Extra"));
    auto second = library.Instantiate("s");
    EXPECT_NE(second, first);
    EXPECT_EQ(second->FindAs<Label>("A")->text(), "甲");
    EXPECT_EQ(second->Find("Extra"), nullptr);
    EXPECT_EQ(library.Instantiate("s")->FindAs<Label>("A")->text(), "甲");

    // A component registered after the load is on the first instance too.
    LayoutLibrary late;
    ASSERT_FALSE(late.LoadText("m", R"({"name": "M", "components": [{"type": "Marker"}]})", "m.json"));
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
    fs::remove_all(folder);
    fs::copy(fs::path(TAMARIND_SOURCE_ROOT) / "assets" / "layouts", folder);
    auto write = [&](const char* name, const char* text) { std::ofstream(folder / name) << text; };
    write("aa_bad.json", R"({"name": "S", "children": [{"name": "A", "type": "buton"}, {"name": "B"}]})");
    write("mm_broken.json", R"({"name": "S",)");
    write("zz_list.json", R"(["not", "a", "node"])");

    auto library = LibraryWithMarker();
    EXPECT_FALSE(library.LoadDirectory(folder));
    fs::remove_all(folder);

    ASSERT_GE(library.errors().size(), 3u);
    EXPECT_EQ(library.errors().front().file, (folder / "aa_bad.json").string());
    EXPECT_EQ(library.errors().back().file, (folder / "zz_list.json").string());
    EXPECT_TRUE(library.Has("aa_bad") && library.Has("game"));
    EXPECT_FALSE(library.Has("mm_broken") || library.Has("zz_list"));
    for (const auto& name : library.Names()) {
        // The first instance is the tree built at load, the later ones fresh builds.
        const auto first = Describe(library.Instantiate(name));
        EXPECT_FALSE(first.empty()) << name;
        EXPECT_EQ(Describe(library.Instantiate(name)), first) << name;
        EXPECT_EQ(Describe(library.Instantiate(name)), first) << name;
    }
}
