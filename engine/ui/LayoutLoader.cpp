#include "engine/ui/LayoutLoader.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <map>
#include <set>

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

class Builder;

// Reads the settings of one layout entry, reporting every bad value with the
// entry's path. A reader leaves its target alone when the key is absent or bad.
class Fields {
public:
    Fields(Builder& builder, const NodePtr& spec, const std::string& path)
        : builder_(builder), spec_(spec), path_(path) {}

    NodePtr Raw(std::string_view key) const {
        NodePtr v = spec_->Get(key);
        return v && !v->IsAbsent() ? v : nullptr;
    }
    bool Number(std::string_view key, float& out);
    // Seconds are read in double precision: flows add them up and compare them with the clock.
    bool Seconds(std::string_view key, double& out);
    bool Int(std::string_view key, int& out);
    bool Bool(std::string_view key, bool& out);
    bool Text(std::string_view key, std::string& out);
    bool Point(std::string_view key, Vec2& out, bool named);
    bool Paint(std::string_view key, Color& out);
    bool Align(std::string_view key, Label::Align& out);
    void Bad(std::string_view key, const std::string& expected);
    const std::string& path() const { return path_; }

private:
    Builder& builder_;
    const NodePtr& spec_;
    const std::string& path_;
};

std::optional<float> NumberOf(const NodePtr& v) {
    if (!v || !v->IsLeaf() || v->Value().empty()) return std::nullopt;
    const std::string& text = v->Value();
    char* end = nullptr;
    const double d = std::strtod(text.c_str(), &end);
    if (end != text.c_str() + text.size() || !std::isfinite(d)) return std::nullopt;
    return static_cast<float>(d);
}

std::optional<Vec2> NamedPoint(std::string_view name) {
    static const std::map<std::string_view, Vec2> kPoints = {
        {"top-left", {0, 0}},    {"top", {0.5f, 0}},       {"top-right", {1, 0}},
        {"left", {0, 0.5f}},     {"center", {0.5f, 0.5f}}, {"right", {1, 0.5f}},
        {"bottom-left", {0, 1}}, {"bottom", {0.5f, 1}},    {"bottom-right", {1, 1}},
    };
    auto it = kPoints.find(name);
    return it == kPoints.end() ? std::nullopt : std::optional<Vec2>(it->second);
}

std::optional<Vec2> PairOf(const NodePtr& v) {
    if (!v || !v->IsArray() || v->Count() != 2) return std::nullopt;
    auto x = NumberOf(v->At(0)), y = NumberOf(v->At(1));
    if (!x || !y) return std::nullopt;
    return Vec2{*x, *y};
}

struct WidgetType {
    std::set<std::string_view> keys;
    std::function<std::shared_ptr<Node>()> make;
    std::function<void(Node&, Fields&)> read;
};

const std::set<std::string_view> kCommonKeys = {
    "type",  "name",    "tag",  "position", "size",        "anchor",   "pivot",  "rotation",   "spin",
    "scale", "opacity", "tint", "shown",    "blocksInput", "children", "tweens", "components",
};

const std::map<std::string_view, WidgetType>& Types();

class Builder {
public:
    Builder(const std::shared_ptr<const ComponentRegistry>& registry, const std::string& file,
            std::vector<LayoutError>& errors)
        : registry_(registry), file_(file), errors_(errors) {}

    void Error(const std::string& path, std::string message) {
        errors_.push_back({file_, path, std::move(message)});
    }

    std::shared_ptr<Node> BuildNode(const NodePtr& spec, const std::string& parentPath, size_t index);

private:
    void ReadCommon(Node& node, Fields& f);
    void BuildTweens(Node& node, const NodePtr& list, const std::string& path);
    void BuildComponents(Node& node, const NodePtr& list, const std::string& path);
    void BuildTemplate(Table& table, const NodePtr& spec, const std::string& path);

    const std::shared_ptr<const ComponentRegistry>& registry_;
    const std::string& file_;
    std::vector<LayoutError>& errors_;
};

void Fields::Bad(std::string_view key, const std::string& expected) {
    builder_.Error(path_, "'" + std::string(key) + "' must be " + expected);
}

bool Fields::Number(std::string_view key, float& out) {
    NodePtr v = Raw(key);
    if (!v) return false;
    if (auto n = NumberOf(v)) return out = *n, true;
    Bad(key, "a number");
    return false;
}

bool Fields::Seconds(std::string_view key, double& out) {
    NodePtr v = Raw(key);
    if (!v) return false;
    const std::string& text = v->IsLeaf() ? v->Value() : std::string();
    char* end = nullptr;
    const double d = text.empty() ? -1 : std::strtod(text.c_str(), &end);
    if (text.empty() || end != text.c_str() + text.size() || !std::isfinite(d) || d < 0 || d > 3600) {
        Bad(key, "seconds (a number from 0 to 3600)");
        return false;
    }
    out = d;
    return true;
}

bool Fields::Int(std::string_view key, int& out) {
    float f;
    if (!Number(key, f)) return false;
    if (f != std::floor(f) || std::fabs(f) > 1e6f) {
        Bad(key, "a whole number");
        return false;
    }
    out = static_cast<int>(f);
    return true;
}

bool Fields::Bool(std::string_view key, bool& out) {
    NodePtr v = Raw(key);
    if (!v) return false;
    if (v->IsLeaf() && (v->Value() == "true" || v->Value() == "false"))
        return out = v->Value() == "true", true;
    Bad(key, "true or false");
    return false;
}

bool Fields::Text(std::string_view key, std::string& out) {
    NodePtr v = Raw(key);
    if (!v) return false;
    if (v->IsLeaf()) return out = v->Value(), true;
    Bad(key, "a text");
    return false;
}

bool Fields::Point(std::string_view key, Vec2& out, bool named) {
    NodePtr v = Raw(key);
    if (!v) return false;
    if (auto p = PairOf(v)) return out = *p, true;
    if (named && v->IsLeaf())
        if (auto p = NamedPoint(v->Value())) return out = *p, true;
    Bad(key, named ? "[x, y] or a point name such as \"center\"" : "[x, y]");
    return false;
}

bool Fields::Paint(std::string_view key, Color& out) {
    NodePtr v = Raw(key);
    if (!v) return false;
    if (v->IsLeaf())
        if (auto c = Color::FromHex(v->Value())) return out = *c, true;
    Bad(key, "a colour \"#rrggbb\" or \"#rrggbbaa\"");
    return false;
}

bool Fields::Align(std::string_view key, Label::Align& out) {
    std::string text;
    if (!Text(key, text)) return false;
    static const std::map<std::string, Label::Align> kAligns = {
        {"left", Label::Align::Start},    {"top", Label::Align::Start}, {"center", Label::Align::Center},
        {"middle", Label::Align::Center}, {"right", Label::Align::End}, {"bottom", Label::Align::End},
    };
    auto it = kAligns.find(text);
    if (it != kAligns.end()) return out = it->second, true;
    Bad(key, "left, center or right (top, middle or bottom)");
    return false;
}

void ReadLabel(Node& node, Fields& f) {
    auto& label = static_cast<Label&>(node);
    std::string text;
    if (f.Text("text", text)) label.SetText(text);
    f.Int("fontSize", label.fontSize);
    f.Paint("color", label.color);
    f.Align("align", label.hAlign);
    f.Align("valign", label.vAlign);
    f.Bool("wrap", label.wrap);
}

void ReadSprite(Node& node, Fields& f) {
    auto& sprite = static_cast<Sprite&>(node);
    f.Text("image", sprite.image);
    f.Paint("color", sprite.color);
    f.Bool("flipX", sprite.flipX);
    f.Bool("flipY", sprite.flipY);
    int turns = 0;
    if (f.Int("quarterTurns", turns)) sprite.quarterTurns = ((turns % 4) + 4) % 4;
    float fill = 1;
    if (f.Number("fill", fill)) sprite.SetFill(fill);
}

void ReadButton(Node& node, Fields& f) {
    auto& button = static_cast<Button&>(node);
    f.Text("image", button.image);
    if (!button.image.empty()) button.color = Color::White();
    f.Paint("color", button.color);
    f.Bool("enabled", button.enabled);
    f.Text("sound", button.sound);
    std::string text;
    if (f.Text("text", text)) {
        auto& caption = button.Add<Label>("Caption");
        caption.stretch = true;
        caption.hAlign = caption.vAlign = Label::Align::Center;
        caption.SetText(text);
        f.Int("fontSize", caption.fontSize);
        f.Paint("textColor", caption.color);
    }
}

void ReadProgress(Node& node, Fields& f) {
    auto& bar = static_cast<ProgressBar&>(node);
    if (f.Text("backImage", bar.backImage)) bar.backColor = Color::White();
    if (f.Text("fillImage", bar.fillImage)) bar.fillColor = Color::White();
    f.Paint("backColor", bar.backColor);
    f.Paint("fillColor", bar.fillColor);
    float value = 0;
    if (f.Number("value", value)) bar.SetValue(value);
}

void ReadInput(Node& node, Fields& f) {
    auto& field = static_cast<InputField&>(node);
    int maxLength = 0;
    if (f.Int("maxLength", maxLength)) field.maxLength = static_cast<size_t>(std::max(0, maxLength));
    std::string text;
    if (f.Text("text", text)) field.SetText(text);
    f.Text("placeholder", field.placeholder);
    f.Int("fontSize", field.fontSize);
    f.Paint("textColor", field.textColor);
    f.Paint("placeholderColor", field.placeholderColor);
    f.Paint("backColor", field.backColor);
}

void ReadPanel(Node& node, Fields& f) {
    auto& panel = static_cast<Panel&>(node);
    if (f.Text("image", panel.image)) panel.color = Color::White();
    f.Paint("color", panel.color);
}

void ReadTable(Node& node, Fields& f) {
    auto& table = static_cast<Table&>(node);
    int columns = 1;
    if (f.Int("columns", columns)) {
        if (columns >= 1)
            table.columns = columns;
        else
            f.Bad("columns", "at least 1");
    }
    f.Point("cellSize", table.cellSize, false);
    f.Point("spacing", table.spacing, false);
}

void ReadScroll(Node& node, Fields& f) {
    auto& scroll = static_cast<ScrollView&>(node);
    f.Bool("horizontal", scroll.horizontal);
    f.Bool("vertical", scroll.vertical);
}

template <typename T>
std::function<std::shared_ptr<Node>()> Maker() {
    return [] { return std::make_shared<T>(); };
}

const std::map<std::string_view, WidgetType>& Types() {
    static const std::map<std::string_view, WidgetType> kTypes = {
        {"node", {{}, Maker<Node>(), nullptr}},
        {"panel", {{"color", "image"}, Maker<Panel>(), ReadPanel}},
        {"label", {{"text", "fontSize", "color", "align", "valign", "wrap"}, Maker<Label>(), ReadLabel}},
        {"sprite",
         {{"image", "color", "flipX", "flipY", "quarterTurns", "fill"}, Maker<Sprite>(), ReadSprite}},
        {"button",
         {{"image", "color", "enabled", "sound", "text", "fontSize", "textColor"},
          Maker<Button>(),
          ReadButton}},
        {"progress",
         {{"value", "backColor", "fillColor", "backImage", "fillImage"}, Maker<ProgressBar>(), ReadProgress}},
        {"input",
         {{"text", "placeholder", "maxLength", "fontSize", "textColor", "placeholderColor", "backColor"},
          Maker<InputField>(),
          ReadInput}},
        {"table", {{"columns", "cellSize", "spacing", "template"}, Maker<Table>(), ReadTable}},
        {"scroll", {{"horizontal", "vertical"}, Maker<ScrollView>(), ReadScroll}},
    };
    return kTypes;
}

std::shared_ptr<Node> Builder::BuildNode(const NodePtr& spec, const std::string& parentPath, size_t index) {
    const std::string where = parentPath.empty() ? "" : parentPath + "/";
    if (!spec || !spec->IsObject()) {
        Error(where + "#" + std::to_string(index), "a node must be an object");
        return nullptr;
    }
    std::string name;
    if (NodePtr n = spec->Get("name"); n && n->IsLeaf() && !n->Value().empty()) name = n->Value();
    const std::string path = where + (name.empty() ? "#" + std::to_string(index) : name);
    if (name.empty()) Error(path, "a node needs a \"name\"");
    if (name.find('/') != std::string::npos) Error(path, "a name may not contain '/'");

    std::string type = "node";
    if (NodePtr t = spec->Get("type"); t && !t->IsAbsent()) type = t->Value();
    auto it = Types().find(type);
    if (it == Types().end()) {
        Error(path, "unknown type '" + type + "'");
        return nullptr;
    }
    const WidgetType& widget = it->second;
    auto node = widget.make();
    node->name = name;

    Fields f(*this, spec, path);
    ReadCommon(*node, f);
    if (widget.read) widget.read(*node, f);
    for (const auto& key : spec->Keys())
        if (!kCommonKeys.contains(key) && !widget.keys.contains(key))
            Error(path, "unknown key '" + key + "' for a " + type);

    if (NodePtr children = f.Raw("children")) {
        if (!children->IsArray()) {
            Error(path, "'children' must be a list");
        } else {
            size_t i = 0;
            for (const auto& child : children->Children())
                if (auto built = BuildNode(child, path, i++)) node->AddChild(std::move(built));
        }
    }
    if (auto* table = dynamic_cast<Table*>(node.get()))
        if (NodePtr t = f.Raw("template")) BuildTemplate(*table, t, path);
    if (NodePtr tweens = f.Raw("tweens")) BuildTweens(*node, tweens, path);
    if (NodePtr components = f.Raw("components")) BuildComponents(*node, components, path);
    return node;
}

void Builder::ReadCommon(Node& node, Fields& f) {
    f.Text("tag", node.tag);
    f.Point("position", node.position, false);
    if (NodePtr s = f.Raw("size"); s && s->IsLeaf() && s->Value() == "fill") {
        node.stretch = true;
    } else if (s && !PairOf(s)) {
        f.Bad("size", "[width, height] or \"fill\"");
    } else {
        f.Point("size", node.size, false);
    }
    f.Point("anchor", node.anchor, true);
    f.Point("pivot", node.pivot, true);
    f.Number("rotation", node.rotation);
    f.Number("spin", node.spin);
    if (NodePtr s = f.Raw("scale")) {
        if (auto n = NumberOf(s))
            node.scale = {*n, *n};
        else
            f.Point("scale", node.scale, false);
    }
    f.Number("opacity", node.opacity);
    f.Paint("tint", node.tint);
    bool shown = true;
    if (f.Bool("shown", shown)) node.SetShown(shown);
    f.Bool("blocksInput", node.blocksInput);
}

std::optional<Tween::Kind> KindOf(std::string_view name) {
    static const std::map<std::string_view, Tween::Kind> kKinds = {
        {"position", Tween::Kind::Position}, {"scale", Tween::Kind::Scale},
        {"rotation", Tween::Kind::Rotation}, {"alpha", Tween::Kind::Alpha},
        {"color", Tween::Kind::Color},       {"fill", Tween::Kind::Fill},
    };
    auto it = kKinds.find(name);
    return it == kKinds.end() ? std::nullopt : std::optional<Tween::Kind>(it->second);
}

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
std::optional<std::array<float, 4>> TweenValue(Tween::Kind kind, const NodePtr& v) {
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

void Builder::BuildTweens(Node& node, const NodePtr& list, const std::string& path) {
    if (!list->IsArray()) return Error(path, "'tweens' must be a list");
    static const std::set<std::string_view> kKeys = {"name",     "kind",  "from", "to",
                                                     "duration", "delay", "ease", "autoplay"};
    size_t index = 0;
    for (const auto& spec : list->Children()) {
        const std::string where = path + " tween #" + std::to_string(index++);
        if (!spec->IsObject()) {
            Error(where, "a tween must be an object");
            continue;
        }
        Fields f(*this, spec, where);
        std::string kindName;
        f.Text("kind", kindName);
        auto kind = KindOf(kindName);
        if (!kind) {
            Error(where, "'kind' must be position, scale, rotation, alpha, color or fill");
            continue;
        }
        NodePtr to = f.Raw("to");
        auto toValue = to ? TweenValue(*kind, to) : std::nullopt;
        if (!toValue) {
            f.Bad("to", kindName == "color" ? "a colour" : "a value for a " + kindName + " tween");
            continue;
        }
        Tween& tween = node.AddTween(*kind);
        f.Text("name", tween.name);
        tween.to = *toValue;
        tween.from = CurrentValue(node, *kind);
        if (NodePtr from = f.Raw("from")) {
            if (auto fromValue = TweenValue(*kind, from))
                tween.from = *fromValue;
            else
                f.Bad("from", "a value for a " + kindName + " tween");
        }
        double seconds = 0;
        if (f.Seconds("duration", seconds)) tween.duration = seconds;
        if (f.Seconds("delay", seconds)) tween.delay = seconds;
        std::string ease;
        if (f.Text("ease", ease)) {
            static const std::map<std::string, Tween::Ease> kEases = {{"linear", Tween::Ease::Linear},
                                                                      {"in", Tween::Ease::In},
                                                                      {"out", Tween::Ease::Out},
                                                                      {"inOut", Tween::Ease::InOut}};
            if (auto e = kEases.find(ease); e != kEases.end())
                tween.ease = e->second;
            else
                f.Bad("ease", "linear, in, out or inOut");
        }
        bool autoplay = false;
        if (f.Bool("autoplay", autoplay) && autoplay) tween.PlayForward();
        for (const auto& key : spec->Keys())
            if (!kKeys.contains(key)) Error(where, "unknown key '" + key + "' for a tween");
    }
}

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
        const size_t colon = reference.rfind(':');
        const std::string_view path = colon == std::string_view::npos ? "" : reference.substr(0, colon);
        const std::string_view name =
            colon == std::string_view::npos ? reference : reference.substr(colon + 1);
        Node* owner = ResolveNode(key, path);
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

void Builder::BuildComponents(Node& node, const NodePtr& list, const std::string& path) {
    if (!list->IsArray()) return Error(path, "'components' must be a list");
    for (const auto& spec : list->Children()) {
        if (!spec->IsObject()) {
            Error(path, "a component must be an object with a \"type\"");
            continue;
        }
        const std::string type = spec->Get("type")->Value();
        const ComponentRegistry::Factory* factory = registry_ ? registry_->Find(type) : nullptr;
        if (!factory) {
            Error(path, "unknown component '" + type + "'");
            continue;
        }
        Context context(*this, node, path + " " + type);
        (*factory)(node, *spec, context);
    }
}

void Builder::BuildTemplate(Table& table, const NodePtr& spec, const std::string& path) {
    // Build it once now, so a bad template is reported at start-up with the rest.
    if (!BuildNode(spec, path + "/template", 0)) return;
    auto registry = registry_;
    std::string file = file_;
    table.entryTemplate = [registry, file, spec] {
        std::vector<LayoutError> errors;
        Builder builder(registry, file, errors);
        auto entry = builder.BuildNode(spec, "template", 0);
        for (const auto& e : errors) engine::Log::Error("layout {}", e.ToString());
        return entry;
    };
}

}  // namespace

LayoutLoader::LayoutLoader(std::shared_ptr<const ComponentRegistry> registry)
    : registry_(std::move(registry)) {}

std::shared_ptr<Node> LayoutLoader::Build(const NodePtr& spec, const std::string& file,
                                          std::vector<LayoutError>& errors) const {
    Builder builder(registry_, file, errors);
    return builder.BuildNode(spec, "", 0);
}

}  // namespace engine::ui
