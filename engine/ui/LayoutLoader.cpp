/*
 * Turns a parsed JSON layout into a tree of nodes, collecting problems with their paths instead of
 * stopping at the first. Builder::BuildNode handles one entry and calls itself for children: a
 * Fields object sorts the entry's members into slots, ReadCommon and the widget's own reader take
 * values from them, and unexpected names are reported. Children and tweens come before components,
 * whose factories may look them up by name. Builder and Fields hold references, so they live only
 * as long as the build call that makes them.
 */
#include "engine/ui/LayoutLoader.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <initializer_list>

#include "engine/log/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/InputField.h"
#include "engine/ui/Label.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Table.h"

namespace engine::ui {

namespace {

using engine::json::JsonNode;
using engine::json::NodePtr;

// Every key a layout entry may hold: a node's own, each widget's and a tween's.
// An entry's members are sorted into these in one pass; the readers then take
// each value from its slot.
// clang-format off
enum Key : uint8_t {
    // The position of a key here is its index into kKeyNames and Fields::values_ and its bit in a
    // KeySet, so a new key needs its name at the same place in kKeyNames.
    kType, kName, kTag, kPosition, kSize, kAnchor, kPivot, kRotation, kSpin, kScale, kOpacity, kTint, kShown,
    kBlocksInput, kChildren, kTweens, kComponents,
    kColor, kImage, kText, kFontSize, kAlign, kValign, kWrap, kFlipX, kFlipY, kQuarterTurns, kFill, kEnabled,
    kSound, kTextColor, kValue, kBackColor, kFillColor, kBackImage, kFillImage, kPlaceholder, kMaxLength,
    kPlaceholderColor, kColumns, kCellSize, kSpacing, kTemplate, kHorizontal, kVertical,
    kKind, kFrom, kTo, kDuration, kDelay, kEase, kAutoplay,
    // Besides sizing the arrays, this value means "no such key" and marks an empty slot in KeyOf's
    // table.
    kKeyCount
};

constexpr std::array<std::string_view, kKeyCount> kKeyNames = {
    "type", "name", "tag", "position", "size", "anchor", "pivot", "rotation", "spin", "scale", "opacity", "tint",
    "shown", "blocksInput", "children", "tweens", "components",
    "color", "image", "text", "fontSize", "align", "valign", "wrap", "flipX", "flipY", "quarterTurns", "fill",
    "enabled", "sound", "textColor", "value", "backColor", "fillColor", "backImage", "fillImage", "placeholder",
    "maxLength", "placeholderColor", "columns", "cellSize", "spacing", "template", "horizontal", "vertical",
    "kind", "from", "to", "duration", "delay", "ease", "autoplay",
};
// clang-format on
static_assert(kKeyNames[kComponents] == "components" && kKeyNames[kVertical] == "vertical" &&
                  kKeyNames[kAutoplay] == "autoplay",
              "kKeyNames follows the order of Key");

using KeySet = uint64_t;
static_assert(kKeyCount <= 64, "a key set is one 64-bit mask");

// Bit k stands for key k: kType and kTag are keys 0 and 2 and together give 1 + 4 = 5.
constexpr KeySet KeySetOf(std::initializer_list<Key> keys) {
    KeySet set = 0;
    for (Key k : keys) set |= KeySet{1} << k;
    return set;
}

constexpr KeySet kCommonKeys =
    KeySetOf({kType, kName, kTag, kPosition, kSize, kAnchor, kPivot, kRotation, kSpin, kScale, kOpacity,
              kTint, kShown, kBlocksInput, kChildren, kTweens, kComponents});
constexpr KeySet kTweenKeys = KeySetOf({kName, kKind, kFrom, kTo, kDuration, kDelay, kEase, kAutoplay});

// A member name's place in KeyOf's table: its length and three of its letters
// tell the keys apart well enough that a probe mostly meets its key at once.
constexpr size_t kKeySlots = 128;
// The name must not be empty, because its first and last letters are read. For "tag" the sum is
// 111 + 1276 + 485 + 103 = 1975, and 1975 % 128 gives slot 55, where probing starts.
size_t KeySlot(std::string_view name) {
    const auto at = [&](size_t i) { return static_cast<size_t>(static_cast<unsigned char>(name[i])); };
    return (name.size() * 37 + at(0) * 11 + at(name.size() / 2) * 5 + at(name.size() - 1)) % kKeySlots;
}

// The key of a member name, or kKeyCount for a name that is none.
Key KeyOf(std::string_view name) {
    // Built once, on the first call. Keys that share a slot move on to the next free one, wrapping
    // at the end, and the look-up below must walk the same way.
    static const auto kTable = [] {
        std::array<Key, kKeySlots> table;
        table.fill(kKeyCount);
        for (size_t k = 0; k < kKeyCount; ++k) {
            size_t i = KeySlot(kKeyNames[k]);
            while (table[i] != kKeyCount) i = (i + 1) % kKeySlots;
            table[i] = static_cast<Key>(k);
        }
        return table;
    }();
    if (name.empty()) return kKeyCount;
    // The walk ends because at most 64 of the 128 slots are filled, so an unknown name meets an
    // empty slot, whose kKeyCount is then the answer.
    for (size_t i = KeySlot(name);; i = (i + 1) % kKeySlots) {
        const Key key = kTable[i];
        if (key == kKeyCount || kKeyNames[key] == name) return key;
    }
}

// The builder only reads the specs; component factories and table templates take
// them as the JSON API hands them out. Every spec is a node of a document the
// library holds as non-const.
JsonNode& Writable(const JsonNode& spec) {
    return const_cast<JsonNode&>(spec);
}

class Builder;

// Reads the settings of one layout entry, reporting every bad value with the
// entry's path. A reader leaves its target alone when the key is absent or bad.
class Fields {
public:
    // Both spec and path are kept by reference and must outlive this object; BuildNode relies on
    // that to finish the path after construction.
    Fields(Builder& builder, const JsonNode& spec, const std::string& path);

    // Null when the key is missing or its value is absent; the typed readers below treat that as
    // "not set" and report nothing.
    const JsonNode* Raw(Key key) const { return values_[key]; }
    bool Number(Key key, float& out);
    // Seconds are read in double precision: flows add them up and compare them with the clock.
    bool Seconds(Key key, double& out);
    bool Int(Key key, int& out);
    bool Bool(Key key, bool& out);
    bool Text(Key key, std::string& out);
    bool Point(Key key, Vec2& out, bool named);
    bool Paint(Key key, Color& out);
    bool Align(Key key, Label::Align& out);
    void Bad(Key key, const std::string& expected);
    // Reports every member, in order, whose name is not among `known`.
    void UnknownKeys(KeySet known, std::string_view what);
    const std::string& path() const { return path_; }

private:
    Builder& builder_;
    const JsonNode& spec_;
    const std::string& path_;
    std::array<const JsonNode*, kKeyCount> values_{};
    // Bits of the known keys met so far, including those with an absent value, which have no entry
    // in values_.
    KeySet present_ = 0;
    bool stranger_ = false;  // a member whose name is no key at all
};

// The whole text as a number, as strtod reads it. from_chars goes first: it is
// much faster and agrees with strtod on every text it reads whole.
std::optional<double> WholeNumber(const std::string& text) {
    if (text.empty()) return std::nullopt;
    // Most layout numbers are small whole ones: exact in a double, as strtod reads them.
    const bool negative = text[0] == '-';
    // Up to nine digits after the sign are added up by hand: "-12" gives 12 and then -12. A lone
    // "-" has no digit, so it falls through and is refused below.
    if (text.size() - negative <= 9) {
        double whole = 0;
        size_t i = negative;
        for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) whole = whole * 10 + (text[i] - '0');
        if (i == text.size() && i > static_cast<size_t>(negative)) return negative ? -whole : whole;
    }
    const char* const end = text.data() + text.size();
    double d = 0;
    if (auto [at, ec] = std::from_chars(text.data(), end, d); ec == std::errc() && at == end) return d;
    // strtod takes forms that from_chars refuses, such as a leading plus sign, and turns an
    // overflowing number into infinity, which the callers reject with isfinite. Text left over
    // after the number makes the result empty.
    char* stop = nullptr;
    d = std::strtod(text.c_str(), &stop);
    if (stop != end) return std::nullopt;
    return d;
}

std::optional<float> NumberOf(const JsonNode* v) {
    if (!v || !v->IsLeaf()) return std::nullopt;
    const auto d = WholeNumber(v->Value());
    if (!d || !std::isfinite(*d)) return std::nullopt;
    return static_cast<float>(*d);
}

// x runs to the right and y downwards, both as fractions, so "bottom-right" is {1, 1}.
std::optional<Vec2> NamedPoint(std::string_view name) {
    static constexpr std::pair<std::string_view, Vec2> kPoints[] = {
        {"top-left", {0, 0}},    {"top", {0.5f, 0}},       {"top-right", {1, 0}},
        {"left", {0, 0.5f}},     {"center", {0.5f, 0.5f}}, {"right", {1, 0.5f}},
        {"bottom-left", {0, 1}}, {"bottom", {0.5f, 1}},    {"bottom-right", {1, 1}},
    };
    for (const auto& [point, value] : kPoints)
        if (point == name) return value;
    return std::nullopt;
}

// Needs exactly two numbers; one bad element refuses the whole pair, so no half-read point reaches
// a node.
std::optional<Vec2> PairOf(const JsonNode* v) {
    if (!v || !v->IsArray() || v->Count() != 2) return std::nullopt;
    auto x = NumberOf(v->FindChild(0)), y = NumberOf(v->FindChild(1));
    if (!x || !y) return std::nullopt;
    return Vec2{*x, *y};
}

// One row per "type" a layout can name. make and read belong together, because read casts the node
// to the class that make creates; a null read means the type has no settings of its own. keys
// leaves out the common keys, which BuildNode adds.
struct WidgetType {
    std::string_view name;
    KeySet keys;
    std::shared_ptr<Node> (*make)();
    void (*read)(Node&, Fields&);
};

// Builds one layout or template entry. It keeps only references to the registry, file name and
// error list, so the caller must hold all three until the build is done.
class Builder {
public:
    Builder(const std::shared_ptr<const ComponentRegistry>& registry, const std::string& file,
            std::vector<LayoutError>& errors)
        : registry_(registry), file_(file), errors_(errors) {}

    void Error(const std::string& path, std::string message) {
        errors_.push_back({file_, path, std::move(message)});
    }

    std::shared_ptr<Node> BuildNode(const JsonNode* spec, const std::string& parentPath, size_t index);

private:
    void ReadCommon(Node& node, Fields& f);
    void BuildTweens(Node& node, const JsonNode& list, const std::string& path);
    void BuildComponents(Node& node, const JsonNode& list, const std::string& path);
    void BuildTemplate(Table& table, const NodePtr& spec, const std::string& path);

    const std::shared_ptr<const ComponentRegistry>& registry_;
    const std::string& file_;
    std::vector<LayoutError>& errors_;
};

Fields::Fields(Builder& builder, const JsonNode& spec, const std::string& path)
    : builder_(builder), spec_(spec), path_(path) {
    const size_t count = spec.Count();
    for (size_t i = 0; i < count; ++i) {
        const Key key = KeyOf(spec.KeyAt(i));
        if (key == kKeyCount) {
            stranger_ = true;
            continue;
        }
        // The first member of a name is the one read, as a look-up by name finds it.
        const KeySet bit = KeySet{1} << key;
        if (present_ & bit) continue;
        present_ |= bit;
        const JsonNode* value = spec.FindChild(static_cast<long long>(i));
        if (value && !value->IsAbsent()) values_[key] = value;
    }
}

void Fields::UnknownKeys(KeySet known, std::string_view what) {
    // The masks settle the usual case without a second walk. Otherwise the members are visited
    // again to name each culprit: "text" on a sprite is a known key but outside the sprite's set,
    // so it is reported.
    if (!stranger_ && (present_ & ~known) == 0) return;
    const size_t count = spec_.Count();
    for (size_t i = 0; i < count; ++i) {
        const std::string key = spec_.KeyAt(i);
        const Key k = KeyOf(key);
        if (k == kKeyCount || (known & (KeySet{1} << k)) == 0)
            builder_.Error(path_, "unknown key '" + key + "' for a " + std::string(what));
    }
}

void Fields::Bad(Key key, const std::string& expected) {
    builder_.Error(path_, "'" + std::string(kKeyNames[key]) + "' must be " + expected);
}

bool Fields::Number(Key key, float& out) {
    const JsonNode* v = Raw(key);
    if (!v) return false;
    if (auto n = NumberOf(v)) return out = *n, true;
    Bad(key, "a number");
    return false;
}

bool Fields::Seconds(Key key, double& out) {
    const JsonNode* v = Raw(key);
    if (!v) return false;
    const auto d = v->IsLeaf() ? WholeNumber(v->Value()) : std::nullopt;
    // Both ends are allowed, so 0 and 3600 pass. out is written only after the check, so a caller
    // keeps its default on a bad value.
    if (!d || !std::isfinite(*d) || *d < 0 || *d > 3600) {
        Bad(key, "seconds (a number from 0 to 3600)");
        return false;
    }
    out = *d;
    return true;
}

bool Fields::Int(Key key, int& out) {
    float f;
    if (!Number(key, f)) return false;
    // 2.5 fails the floor test. The limit of a million keeps the value well inside the whole
    // numbers a float holds exactly (up to 16777216) and inside int.
    if (f != std::floor(f) || std::fabs(f) > 1e6f) {
        Bad(key, "a whole number");
        return false;
    }
    out = static_cast<int>(f);
    return true;
}

bool Fields::Bool(Key key, bool& out) {
    const JsonNode* v = Raw(key);
    if (!v) return false;
    if (v->IsLeaf() && (v->Value() == "true" || v->Value() == "false"))
        return out = v->Value() == "true", true;
    Bad(key, "true or false");
    return false;
}

bool Fields::Text(Key key, std::string& out) {
    const JsonNode* v = Raw(key);
    if (!v) return false;
    if (v->IsLeaf()) return out = v->Value(), true;
    Bad(key, "a text");
    return false;
}

bool Fields::Point(Key key, Vec2& out, bool named) {
    const JsonNode* v = Raw(key);
    if (!v) return false;
    // A pair is tried before a name; names count only where the caller allows them, as for anchor
    // and pivot but not position.
    if (auto p = PairOf(v)) return out = *p, true;
    if (named && v->IsLeaf())
        if (auto p = NamedPoint(v->Value())) return out = *p, true;
    Bad(key, named ? "[x, y] or a point name such as \"center\"" : "[x, y]");
    return false;
}

bool Fields::Paint(Key key, Color& out) {
    const JsonNode* v = Raw(key);
    if (!v) return false;
    if (v->IsLeaf())
        if (auto c = Color::FromHex(v->Value())) return out = *c, true;
    Bad(key, "a colour \"#rrggbb\" or \"#rrggbbaa\"");
    return false;
}

bool Fields::Align(Key key, Label::Align& out) {
    const JsonNode* v = Raw(key);
    if (!v) return false;
    if (!v->IsLeaf()) {
        Bad(key, "a text");
        return false;
    }
    // Horizontal and vertical words share one table, so either key accepts either set: "top" and
    // "left" both mean Start.
    static constexpr std::pair<std::string_view, Label::Align> kAligns[] = {
        {"left", Label::Align::Start},    {"top", Label::Align::Start}, {"center", Label::Align::Center},
        {"middle", Label::Align::Center}, {"right", Label::Align::End}, {"bottom", Label::Align::End},
    };
    for (const auto& [name, align] : kAligns)
        if (name == v->Value()) return out = align, true;
    Bad(key, "left, center or right (top, middle or bottom)");
    return false;
}

void ReadLabel(Node& node, Fields& f) {
    auto& label = static_cast<Label&>(node);
    std::string text;
    if (f.Text(kText, text)) label.SetText(std::move(text));
    f.Int(kFontSize, label.fontSize);
    f.Paint(kColor, label.color);
    f.Align(kAlign, label.hAlign);
    f.Align(kValign, label.vAlign);
    f.Bool(kWrap, label.wrap);
}

void ReadSprite(Node& node, Fields& f) {
    auto& sprite = static_cast<Sprite&>(node);
    f.Text(kImage, sprite.image);
    f.Paint(kColor, sprite.color);
    f.Bool(kFlipX, sprite.flipX);
    f.Bool(kFlipY, sprite.flipY);
    int turns = 0;
    // C++ keeps the sign in %, so 4 is added before the second %: -1 becomes 3, and 5 becomes 1.
    if (f.Int(kQuarterTurns, turns)) sprite.quarterTurns = ((turns % 4) + 4) % 4;
    float fill = 1;
    if (f.Number(kFill, fill)) sprite.SetFill(fill);
}

void ReadButton(Node& node, Fields& f) {
    auto& button = static_cast<Button&>(node);
    f.Text(kImage, button.image);
    // An image resets the colour to white first, so that an explicit "color", read next, still
    // wins.
    if (!button.image.empty()) button.color = Color::White();
    f.Paint(kColor, button.color);
    f.Bool(kEnabled, button.enabled);
    f.Text(kSound, button.sound);
    std::string text;
    if (f.Text(kText, text)) {
        // The caption is added here, before BuildNode adds the entry's own children. Without
        // "text" there is no caption, and "fontSize" and "textColor" are not looked at.
        auto& caption = button.Add<Label>("Caption");
        caption.stretch = true;
        caption.hAlign = caption.vAlign = Label::Align::Center;
        caption.SetText(std::move(text));
        f.Int(kFontSize, caption.fontSize);
        f.Paint(kTextColor, caption.color);
    }
}

void ReadProgress(Node& node, Fields& f) {
    auto& bar = static_cast<ProgressBar&>(node);
    // The white is set before the colours are read; in the other order it would overwrite a colour
    // given in the layout.
    if (f.Text(kBackImage, bar.backImage)) bar.backColor = Color::White();
    if (f.Text(kFillImage, bar.fillImage)) bar.fillColor = Color::White();
    f.Paint(kBackColor, bar.backColor);
    f.Paint(kFillColor, bar.fillColor);
    float value = 0;
    if (f.Number(kValue, value)) bar.SetValue(value);
}

void ReadInput(Node& node, Fields& f) {
    auto& field = static_cast<InputField&>(node);
    int maxLength = 0;
    // The limit must be set before SetText, which cuts to it. A negative number becomes 0, meaning
    // no limit, instead of wrapping to a huge size_t.
    if (f.Int(kMaxLength, maxLength)) field.maxLength = static_cast<size_t>(std::max(0, maxLength));
    std::string text;
    if (f.Text(kText, text)) field.SetText(text);
    f.Text(kPlaceholder, field.placeholder);
    f.Int(kFontSize, field.fontSize);
    f.Paint(kTextColor, field.textColor);
    f.Paint(kPlaceholderColor, field.placeholderColor);
    f.Paint(kBackColor, field.backColor);
}

void ReadPanel(Node& node, Fields& f) {
    auto& panel = static_cast<Panel&>(node);
    if (f.Text(kImage, panel.image)) panel.color = Color::White();
    f.Paint(kColor, panel.color);
}

void ReadTable(Node& node, Fields& f) {
    auto& table = static_cast<Table&>(node);
    int columns = 1;
    if (f.Int(kColumns, columns)) {
        // Zero or a negative count is reported and the table keeps its own default; Int alone
        // would let it through.
        if (columns >= 1)
            table.columns = columns;
        else
            f.Bad(kColumns, "at least 1");
    }
    f.Point(kCellSize, table.cellSize, false);
    f.Point(kSpacing, table.spacing, false);
}

void ReadScroll(Node& node, Fields& f) {
    auto& scroll = static_cast<ScrollView&>(node);
    f.Bool(kHorizontal, scroll.horizontal);
    f.Bool(kVertical, scroll.vertical);
}

template <typename T>
std::shared_ptr<Node> Make() {
    return std::make_shared<T>();
}

const WidgetType* TypeNamed(std::string_view name) {
    // A key that a reader takes must also be in its row, or BuildNode reports it as unknown.
    // "template" is listed for tables but read by BuildNode, not by ReadTable.
    static constexpr WidgetType kTypes[] = {
        {"node", 0, Make<Node>, nullptr},
        {"panel", KeySetOf({kColor, kImage}), Make<Panel>, ReadPanel},
        {"label", KeySetOf({kText, kFontSize, kColor, kAlign, kValign, kWrap}), Make<Label>, ReadLabel},
        {"sprite", KeySetOf({kImage, kColor, kFlipX, kFlipY, kQuarterTurns, kFill}), Make<Sprite>,
         ReadSprite},
        {"button", KeySetOf({kImage, kColor, kEnabled, kSound, kText, kFontSize, kTextColor}), Make<Button>,
         ReadButton},
        {"progress", KeySetOf({kValue, kBackColor, kFillColor, kBackImage, kFillImage}), Make<ProgressBar>,
         ReadProgress},
        {"input",
         KeySetOf({kText, kPlaceholder, kMaxLength, kFontSize, kTextColor, kPlaceholderColor, kBackColor}),
         Make<InputField>, ReadInput},
        {"table", KeySetOf({kColumns, kCellSize, kSpacing, kTemplate}), Make<Table>, ReadTable},
        {"scroll", KeySetOf({kHorizontal, kVertical}), Make<ScrollView>, ReadScroll},
    };
    for (const WidgetType& type : kTypes)
        if (type.name == name) return &type;
    return nullptr;
}

// Returns null when the entry is no object or its type is unknown; the parent then skips it and
// goes on with the next child. Other problems are reported and the node is still built. Paths grow
// by name, as in "screen/title"; a nameless second child becomes "screen/#1".
std::shared_ptr<Node> Builder::BuildNode(const JsonNode* spec, const std::string& parentPath, size_t index) {
    std::string path = parentPath;
    if (!path.empty()) path += '/';
    if (!spec || !spec->IsObject()) {
        Error(path + "#" + std::to_string(index), "a node must be an object");
        return nullptr;
    }
    Fields f(*this, *spec, path);  // the path is complete before any field reports
    std::string name;
    if (const JsonNode* n = f.Raw(kName); n && n->IsLeaf() && !n->Value().empty()) name = n->Value();
    path += name.empty() ? "#" + std::to_string(index) : name;
    if (name.empty()) Error(path, "a node needs a \"name\"");
    // A slash separates names in the paths built here, so inside a name it would make them
    // ambiguous.
    if (name.find('/') != std::string::npos) Error(path, "a name may not contain '/'");

    const JsonNode* t = f.Raw(kType);
    const std::string_view type = t ? std::string_view(t->Value()) : std::string_view("node");
    const WidgetType* widget = TypeNamed(type);
    if (!widget) {
        Error(path, "unknown type '" + std::string(type) + "'");
        return nullptr;
    }
    auto node = widget->make();
    node->name = std::move(name);

    ReadCommon(*node, f);
    if (widget->read) widget->read(*node, f);
    f.UnknownKeys(kCommonKeys | widget->keys, type);

    // Children must exist before this node's components, whose factories may look up nodes below
    // it; tweens precede components for the same reason. The recursion finishes a child, with its
    // own components, before it is added to this node and before the next sibling starts, so a
    // child's factory cannot count on either.
    if (const JsonNode* children = f.Raw(kChildren)) {
        if (!children->IsArray()) {
            Error(path, "'children' must be a list");
        } else {
            const size_t count = children->Count();
            for (size_t i = 0; i < count; ++i)
                if (auto built = BuildNode(children->FindChild(static_cast<long long>(i)), path, i))
                    node->AddChild(std::move(built));
        }
    }
    // The entries are built later from the template's spec: it is held (and so its document).
    if (auto* table = dynamic_cast<Table*>(node.get()); table && f.Raw(kTemplate))
        BuildTemplate(*table, Writable(*spec).Get("template"), path);
    if (const JsonNode* tweens = f.Raw(kTweens)) BuildTweens(*node, *tweens, path);
    if (const JsonNode* components = f.Raw(kComponents)) BuildComponents(*node, *components, path);
    return node;
}

void Builder::ReadCommon(Node& node, Fields& f) {
    f.Text(kTag, node.tag);
    f.Point(kPosition, node.position, false);
    // Three cases: "fill" turns on stretching, a present but malformed value is reported with
    // wording that fits a size, and a pair or a missing key goes to Point, which then has nothing
    // to report.
    if (const JsonNode* s = f.Raw(kSize); s && s->IsLeaf() && s->Value() == "fill") {
        node.stretch = true;
    } else if (s && !PairOf(s)) {
        f.Bad(kSize, "[width, height] or \"fill\"");
    } else {
        f.Point(kSize, node.size, false);
    }
    f.Point(kAnchor, node.anchor, true);
    f.Point(kPivot, node.pivot, true);
    f.Number(kRotation, node.rotation);
    f.Number(kSpin, node.spin);
    // A single number scales both axes, so 2 gives {2, 2}; anything else must be a pair, and Point
    // reports it if it is not.
    if (const JsonNode* s = f.Raw(kScale)) {
        if (auto n = NumberOf(s))
            node.scale = {*n, *n};
        else
            f.Point(kScale, node.scale, false);
    }
    f.Number(kOpacity, node.opacity);
    f.Paint(kTint, node.tint);
    bool shown = true;
    if (f.Bool(kShown, shown)) node.SetShown(shown);
    f.Bool(kBlocksInput, node.blocksInput);
}

std::optional<Tween::Kind> KindOf(std::string_view name) {
    static constexpr std::pair<std::string_view, Tween::Kind> kKinds[] = {
        {"position", Tween::Kind::Position}, {"scale", Tween::Kind::Scale},
        {"rotation", Tween::Kind::Rotation}, {"alpha", Tween::Kind::Alpha},
        {"color", Tween::Kind::Color},       {"fill", Tween::Kind::Fill},
    };
    for (const auto& [kindName, kind] : kKinds)
        if (kindName == name) return kind;
    return std::nullopt;
}

// Gives the start value of a tween without a usable "from". It sees the layout's own settings
// because the node's fields are read before its tweens are built; unused places stay zero.
std::array<float, 4> CurrentValue(const Node& node, Tween::Kind kind) {
    switch (kind) {
        case Tween::Kind::Position:
            return {node.position.x, node.position.y, 0, 0};
        case Tween::Kind::Scale:
            return {node.scale.x, node.scale.y, 0, 0};
        case Tween::Kind::Rotation:
            return {node.rotation, 0, 0, 0};
        case Tween::Kind::Alpha:
            return {node.opacity, 0, 0, 0};
        case Tween::Kind::Color:
            return {node.tint.r, node.tint.g, node.tint.b, node.tint.a};
        case Tween::Kind::Fill:
            return {node.Fill().value_or(0), 0, 0, 0};
    }
    return {};
}

// A tween end value in the shape its kind needs.
std::optional<std::array<float, 4>> TweenValue(Tween::Kind kind, const JsonNode* v) {
    // v must not be null: the colour case reads it without a test. A scale of 2 becomes {2, 2, 0,
    // 0}, while a rotation of 2 becomes {2, 0, 0, 0}.
    switch (kind) {
        case Tween::Kind::Position:
            if (auto p = PairOf(v)) return std::array<float, 4>{p->x, p->y, 0, 0};
            return std::nullopt;
        case Tween::Kind::Scale:
            if (auto n = NumberOf(v)) return std::array<float, 4>{*n, *n, 0, 0};
            if (auto p = PairOf(v)) return std::array<float, 4>{p->x, p->y, 0, 0};
            return std::nullopt;
        case Tween::Kind::Color:
            if (v->IsLeaf())
                if (auto c = Color::FromHex(v->Value())) return std::array<float, 4>{c->r, c->g, c->b, c->a};
            return std::nullopt;
        case Tween::Kind::Rotation:
        case Tween::Kind::Alpha:
        case Tween::Kind::Fill:
            if (auto n = NumberOf(v)) return std::array<float, 4>{*n, 0, 0, 0};
            return std::nullopt;
    }
    return std::nullopt;
}

void Builder::BuildTweens(Node& node, const JsonNode& list, const std::string& path) {
    if (!list.IsArray()) return Error(path, "'tweens' must be a list");
    const size_t count = list.Count();
    for (size_t index = 0; index < count; ++index) {
        const JsonNode& spec = *list.FindChild(static_cast<long long>(index));
        const std::string where = path + " tween #" + std::to_string(index);
        if (!spec.IsObject()) {
            Error(where, "a tween must be an object");
            continue;
        }
        Fields f(*this, spec, where);
        std::string kindName;
        f.Text(kKind, kindName);
        // A missing "kind" leaves the name empty, which matches none and is reported the same way
        // as a wrong one.
        auto kind = KindOf(kindName);
        if (!kind) {
            Error(where, "'kind' must be position, scale, rotation, alpha, color or fill");
            continue;
        }
        const JsonNode* to = f.Raw(kTo);
        auto toValue = to ? TweenValue(*kind, to) : std::nullopt;
        // "to" is required. Kind and end value are checked before AddTween, so a refused entry
        // leaves no half-made tween on the node.
        if (!toValue) {
            f.Bad(kTo, kindName == "color" ? "a colour" : "a value for a " + kindName + " tween");
            continue;
        }
        Tween& tween = node.AddTween(*kind);
        f.Text(kName, tween.name);
        tween.to = *toValue;
        tween.from = CurrentValue(node, *kind);
        // A bad "from" is reported but keeps the tween, with the current value as its start.
        if (const JsonNode* from = f.Raw(kFrom)) {
            if (auto fromValue = TweenValue(*kind, from))
                tween.from = *fromValue;
            else
                f.Bad(kFrom, "a value for a " + kindName + " tween");
        }
        double seconds = 0;
        if (f.Seconds(kDuration, seconds)) tween.duration = seconds;
        if (f.Seconds(kDelay, seconds)) tween.delay = seconds;
        if (const JsonNode* ease = f.Raw(kEase)) {
            static constexpr std::pair<std::string_view, Tween::Ease> kEases[] = {
                {"linear", Tween::Ease::Linear},
                {"in", Tween::Ease::In},
                {"out", Tween::Ease::Out},
                {"inOut", Tween::Ease::InOut}};
            if (!ease->IsLeaf()) {
                f.Bad(kEase, "a text");
            } else {
                auto e = std::find_if(std::begin(kEases), std::end(kEases),
                                      [&](const auto& entry) { return entry.first == ease->Value(); });
                if (e != std::end(kEases))
                    tween.ease = e->second;
                else
                    f.Bad(kEase, "linear, in, out or inOut");
            }
        }
        bool autoplay = false;
        // Playing starts last, once the ends, times and ease are set.
        if (f.Bool(kAutoplay, autoplay) && autoplay) tween.PlayForward();
        f.UnknownKeys(kTweenKeys, "tween");
    }
}

// Lets a component factory find nodes and tweens named in the layout and report problems, with
// where_ supplying the path for each message. BuildComponents makes one on the stack for each
// component, so a factory must not keep it after returning.
class Context : public ComponentContext {
public:
    Context(Builder& builder, Node& node, std::string where)
        : builder_(builder), node_(node), where_(std::move(where)) {}

    Node* ResolveNode(std::string_view key, std::string_view path) override {
        std::string failed;
        if (Node* n = node_.Find(path, &failed)) return n;
        Error("'" + std::string(key) + "': no node '" + std::string(path) + "' below this node (no child '" +
              failed + "')");
        return nullptr;
    }
    Tween* ResolveTween(std::string_view key, std::string_view reference) override {
        // The last colon divides node path from tween name: "menu/icon:fade" looks for "fade" on
        // "menu/icon". Without a colon the whole text is the tween name and the path is empty.
        const size_t colon = reference.rfind(':');
        const std::string_view path = colon == std::string_view::npos ? "" : reference.substr(0, colon);
        const std::string_view name =
            colon == std::string_view::npos ? reference : reference.substr(colon + 1);
        Node* owner = ResolveNode(key, path);
        // ResolveNode has already reported the missing node, so no second error is added.
        if (!owner) return nullptr;
        if (Tween* t = owner->FindTween(name)) return t;
        Error("'" + std::string(key) + "': no tween named '" + std::string(name) + "'");
        return nullptr;
    }
    void Error(const std::string& message) override { builder_.Error(where_, message); }

private:
    Builder& builder_;
    Node& node_;
    std::string where_;
};

void Builder::BuildComponents(Node& node, const JsonNode& list, const std::string& path) {
    if (!list.IsArray()) return Error(path, "'components' must be a list");
    const size_t count = list.Count();
    for (size_t i = 0; i < count; ++i) {
        const JsonNode& spec = *list.FindChild(static_cast<long long>(i));
        if (!spec.IsObject()) {
            Error(path, "a component must be an object with a \"type\"");
            continue;
        }
        const JsonNode* typeNode = spec.FindMember("type");
        const std::string_view type = typeNode ? std::string_view(typeNode->Value()) : std::string_view();
        // A null registry counts as having no factories, so every component is then reported as
        // unknown.
        const ComponentRegistry::Factory* factory = registry_ ? registry_->Find(type) : nullptr;
        if (!factory) {
            Error(path, "unknown component '" + std::string(type) + "'");
            continue;
        }
        Context context(*this, node, path + " " + std::string(type));
        (*factory)(node, Writable(spec), context);
    }
}

void Builder::BuildTemplate(Table& table, const NodePtr& spec, const std::string& path) {
    // Build it once now, so a bad template is reported at start-up with the rest.
    if (!BuildNode(spec.get(), path + "/template", 0)) return;
    auto registry = registry_;
    std::string file = file_;
    // The function can be called after the present Builder is gone, so registry, file and spec are
    // captured by value and a new Builder refers to those copies. Each call builds a separate
    // tree, and its problems go to the log because the list used during loading is out of reach by
    // then.
    table.entryTemplate = [registry, file, spec] {
        std::vector<LayoutError> errors;
        Builder builder(registry, file, errors);
        auto entry = builder.BuildNode(spec.get(), "template", 0);
        for (const auto& e : errors) engine::Log::Error("layout {}", e.ToString());
        return entry;
    };
}

}  // namespace

LayoutLoader::LayoutLoader(std::shared_ptr<const ComponentRegistry> registry)
    : registry_(std::move(registry)) {}

// Null is returned only when the root entry itself cannot be built; otherwise the tree comes back
// even if errors were added, so callers must look at both. New errors are appended after those
// already in the list.
std::shared_ptr<Node> LayoutLoader::Build(const NodePtr& spec, const std::string& file,
                                          std::vector<LayoutError>& errors) const {
    Builder builder(registry_, file, errors);
    return builder.BuildNode(spec.get(), "", 0);
}

}  // namespace engine::ui
