/*
 * Checks how a JSON layout becomes a tree of widgets and what is reported along the way. Build
 * parses a text and passes it to a LayoutLoader, returning the tree together with the errors as
 * text; Shipped does the same for a file from the assets and keeps only the tree. The tests cover
 * one layout full of mistakes, a table of single number values, and known nodes of the real
 * layouts. Throughout, a bad setting is reported and left at its default while the rest of the
 * node is still built.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "engine/json/JsonParser.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Table.h"

using namespace engine::ui;

namespace {

// When the text does not parse, tree is null and errors holds the parse error alone; otherwise
// errors holds what the loader reported, in its order.
struct Built {
    std::shared_ptr<Node> tree;
    std::vector<std::string> errors;
};

// Builds a layout text with no components registered.
Built Build(const std::string& text, const std::string& file) {
    Built out;
    engine::json::ParseError parseError;
    auto spec = engine::json::Parse(text, &parseError);
    // Stops here so that the loader is not handed a null spec.
    if (!spec) {
        out.errors.push_back(parseError.ToString());
        return out;
    }
    std::vector<LayoutError> errors;
    out.tree = LayoutLoader(nullptr).Build(spec, file, errors);
    for (const auto& e : errors) out.errors.push_back(e.ToString());
    return out;
}

// A shipped layout's tree (its components unknown here).
std::shared_ptr<Node> Shipped(const std::string& name) {
    // A file that cannot be opened gives an empty text, not an exception, so callers check the
    // tree before using it.
    std::ifstream in(std::filesystem::path(TAMARIND_SOURCE_ROOT) / "assets" / "layouts" / (name + ".json"));
    std::stringstream text;
    text << in.rdbuf();
    return Build(text.str(), name + ".json").tree;
}

}  // namespace

TEST(LayoutLoader, AnEntryWithManyProblemsReportsEachInOrderAndKeepsItsGoodSettings) {
    const auto built = Build(R"({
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
                             "bad.json");
    // The whole list is compared, so order counts. A node's known settings come first, in the
    // loader's order rather than the text's: 'rotation' is reported before 'color', though written
    // after it. Its unknown keys follow, then its children in list order. A node without a name is
    // called by its index in the list, as in Bad/#1.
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
    EXPECT_EQ(built.errors, expected);

    const auto& bad = built.tree;
    ASSERT_TRUE(bad);
    EXPECT_EQ(bad->spin, 16);  // a hexadecimal text reads as a number
    auto* panel = dynamic_cast<Panel*>(bad.get());
    ASSERT_TRUE(panel);
    EXPECT_EQ(panel->image, "x");
    EXPECT_EQ(panel->color, Color::White());  // the image's, the bad colour left out
    auto* label = bad->FindAs<Label>("L");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "紅");
    // "middle" is taken for the horizontal setting too, and means the same as center.
    EXPECT_EQ(label->hAlign, Label::Align::Center);
    // 12.5 was refused for not being whole, which leaves the default of 28.
    EXPECT_EQ(label->fontSize, 28);
    // L, the unnamed sprite, Bar, T and N. Since the entry 5 is left out, later children sit one
    // place lower than their index in the list: Bar is entry 3 but child 2.
    ASSERT_EQ(bad->children().size(), 5u);  // all but the one that is no object
    auto* sprite = dynamic_cast<Sprite*>(bad->children()[1].get());
    ASSERT_TRUE(sprite);
    // Turns wrap around at four: -3 + 4 = 1.
    EXPECT_EQ(sprite->quarterTurns, 1);
    // Only the first tween survives its errors; the one that is no object and the one without a
    // 'to' are dropped.
    ASSERT_EQ(bad->Find("Bar")->Tweens().size(), 1u);
    const Tween& fill = *bad->Find("Bar")->Tweens()[0];
    // The unreadable 'from' counts as omitted, so the tween starts at the bar's own value of 0.5.
    EXPECT_EQ(fill.from[0], 0.5f);
    EXPECT_EQ(fill.ease, Tween::Ease::InOut);
    // 4000 is over the limit of 3600, so the default duration stays.
    EXPECT_DOUBLE_EQ(fill.duration, 0.3);
    auto* table = bad->FindAs<Table>("T");
    ASSERT_TRUE(table);
    EXPECT_EQ(table->columns, 1);
    // The unknown key in the template is reported, yet the template still works.
    EXPECT_EQ(table->AddEntry()->name, "Row");
}

TEST(LayoutLoader, NumberSettingsTakeWhatStrtodReadsWholeAndNothingElse) {
    struct Case {
        // Pasted into the JSON as it stands, so an entry with inner quotes is a JSON string and
        // one without is a number, list or boolean.
        const char* value;
        // Empty when the value must be refused.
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
        const auto built = Build(std::string(R"({"name": "N", "rotation": )") + c.value + "}", "n.json");
        const auto& n = built.tree;
        ASSERT_TRUE(n) << c.value;
        if (c.read) {
            EXPECT_TRUE(built.errors.empty()) << c.value;
            // An exact comparison: 0.1 and 1234567890123 have no exact float, so the loader must
            // round them to the same float as the compiler does.
            EXPECT_EQ(n->rotation, *c.read) << c.value;
            // -0 and 0 compare equal, so the sign needs a check of its own for the "-0" case.
            EXPECT_EQ(std::signbit(n->rotation), std::signbit(*c.read)) << c.value;
        } else {
            EXPECT_EQ(built.errors, std::vector<std::string>{"n.json: N: 'rotation' must be a number"})
                << c.value;
            // A refused value leaves the rotation untouched at 0.
            EXPECT_EQ(n->rotation, 0) << c.value;
        }
    }
}

TEST(LayoutLoader, ShippedLayoutsBuildTheirTelltaleNodes) {
    const auto demo = Shipped("demo");
    ASSERT_TRUE(demo);
    EXPECT_TRUE(demo->stretch);
    // Casting to a reference throws if the root is not a panel, which fails the test.
    EXPECT_EQ(dynamic_cast<Panel&>(*demo).color, Color::FromHex("#1b1f27"));
    auto* subtitle = demo->FindAs<Label>("Header/Subtitle");
    ASSERT_TRUE(subtitle);
    // rfind with position 0 can match only at the start, so this asks whether the text begins so.
    // text() keeps the colour marks, while DisplayText() on the next line has them taken out.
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
    // A position uses the first two of the four numbers; the others stay 0.
    EXPECT_EQ(slide->from, (std::array<float, 4>{420, 44, 0, 0}));
    EXPECT_EQ(slide->to, (std::array<float, 4>{620, 44, 0, 0}));
    EXPECT_EQ(slide->ease, Tween::Ease::InOut);
    EXPECT_FALSE(demo->Find("Popup")->shown());
    // Find reaches into the popup although it is hidden.
    EXPECT_TRUE(demo->Find("Popup/Mask")->blocksInput);
    EXPECT_EQ(demo->Find("Popup/Window")->anchor, (Vec2{0.5f, 0.5f}));
    auto* list = demo->FindAs<Table>("ListFrame/Scroll/List");
    ASSERT_TRUE(list);
    EXPECT_EQ(list->cellSize, (Vec2{640, 72}));
    EXPECT_EQ(list->spacing, (Vec2{0, 8}));
    // The row comes from the table's template, so its settings are checked on an entry made from
    // it.
    Node* entry = list->AddEntry();
    ASSERT_TRUE(entry);
    EXPECT_EQ(entry->name, "Entry");
    auto* entryName = entry->FindAs<Label>("Name");
    ASSERT_TRUE(entryName);
    EXPECT_FALSE(entryName->wrap);
    EXPECT_EQ(entryName->vAlign, Label::Align::Center);

    const auto game = Shipped("game");
    ASSERT_TRUE(game);
    // This layout's components are unknown here; the tree is built all the same, and Shipped drops
    // the errors.
    EXPECT_EQ(game->tag, "GameController");
    const auto task = Shipped("popup_task");
    ASSERT_TRUE(task);
    EXPECT_FALSE(task->shown());
    Tween* fade = task->FindTween("fade");
    ASSERT_TRUE(fade);
    EXPECT_EQ(fade->kind(), Tween::Kind::Alpha);
    EXPECT_DOUBLE_EQ(fade->duration, 0.25);
    EXPECT_EQ(task->FindAs<Label>("Title")->text(), "今日工作");
}
