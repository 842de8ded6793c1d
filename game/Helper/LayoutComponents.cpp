/*
 * Turns component entries of a layout file into components on their nodes. Register ties each type
 * name to a builder function, which checks the keys, adds the component and fills its fields from
 * the config. Mistakes are reported through context.Error and the builder carries on, so a bad
 * entry still leaves a component, with the faulty field at a fallback. SourceOf and NodeList hold
 * the parsing that several fields share.
 */
#include "game/Helper/LayoutComponents.h"

#include <exception>
#include <set>
#include <string>

#include "engine/ui/Node.h"
#include "game/Helper/AutoDisableHelper.h"
#include "game/Helper/LabelHelper.h"
#include "game/Helper/Rotate.h"
#include "game/Helper/SliderHelper.h"
#include "game/Helper/TableEntryHelper.h"
#include "game/Helper/TableHelper.h"

namespace Tamarind::Helper {

namespace {

using engine::json::JsonNode;
using engine::ui::ComponentContext;
using engine::ui::Node;

// "type" is let through for every component, since it names the component rather than setting a
// field. A new config key must be added to its builder's list, or it is reported as unknown.
void CheckKeys(JsonNode& config, ComponentContext& context, const std::set<std::string>& allowed) {
    for (const auto& key : config.Keys())
        if (key != "type" && !allowed.contains(key)) context.Error("unknown key '" + key + "'");
}

// "Player" (or 0) binds the current player; "Model" (or 1) leaves the record to the owner.
template <typename Source>
Source SourceOf(JsonNode& config, const char* key, ComponentContext& context) {
    // Source must be an enum whose 0 means the player and 1 the owner's record, as the casts go by
    // number. An empty value picks the player, and so does an unknown one after its error.
    const std::string text = config.Get(key)->Value();
    if (text.empty() || text == "Player" || text == "0") return static_cast<Source>(0);
    if (text == "Model" || text == "1") return static_cast<Source>(1);
    context.Error(std::string("'") + key + "' must be \"Player\" or \"Model\"");
    return static_cast<Source>(0);
}

// The result of a valid list has one slot for each entry, null where the path gave no node or one
// of the wrong type. For labels ["Name", "Icon"] with Icon a sprite, it holds the Name label and
// then null.
template <typename T>
std::vector<T*> NodeList(JsonNode& config, const char* key, ComponentContext& context) {
    std::vector<T*> out;
    auto list = config.Get(key);
    if (!list || list->IsAbsent()) return out;
    if (!list->IsArray()) {
        context.Error(std::string("'") + key + "' must be a list of node paths");
        return out;
    }
    for (const auto& item : list->Children()) {
        Node* n = context.ResolveNode(key, item->Value());
        T* typed = dynamic_cast<T*>(n);
        // Only a node of the wrong type is reported here; a null node has no type to name.
        if (n && !typed)
            context.Error(std::string("'") + key + "': '" + item->Value() + "' is a " + n->TypeName());
        out.push_back(typed);  // keeps positions aligned with the keys
    }
    return out;
}

void AddLabelHelper(Node& node, JsonNode& config, ComponentContext& context) {
    CheckKeys(config, context, {"jsonSource", "propertyKey", "label", "negativeColor"});
    auto& helper = node.AddComponent<LabelHelper>();
    helper.jsonSource = SourceOf<LabelHelper::JsonSource>(config, "jsonSource", context);
    helper.propertyKey = config.Get("propertyKey")->Value();
    // With no path the label stays null, and LabelHelper::Start then takes the component's own
    // node if that is a label.
    if (auto path = config.Get("label")->Value(); !path.empty())
        helper.label = dynamic_cast<engine::ui::Label*>(context.ResolveNode("label", path));
    if (helper.propertyKey.empty()) context.Error("'propertyKey' is required");
    if (auto colour = config.Get("negativeColor")->Value(); !colour.empty()) {
        // A colour that can't be read leaves the optional empty, so negative values then get no
        // colour of their own.
        helper.negativeColor = engine::ui::Color::FromHex(colour);
        if (!helper.negativeColor)
            context.Error("'negativeColor' must be a colour \"#rrggbb\" or \"#rrggbbaa\"");
    }
}

void AddSliderHelper(Node& node, JsonNode& config, ComponentContext& context) {
    CheckKeys(config, context,
              {"propertySource", "propertyKey", "propertyBaseSource", "propertyBaseKey", "tween", "sprite",
               "slider"});
    auto& helper = node.AddComponent<SliderHelper>();
    helper.propertySource = SourceOf<SliderHelper::PropertySource>(config, "propertySource", context);
    helper.propertyBaseSource =
        SourceOf<SliderHelper::PropertyBaseSource>(config, "propertyBaseSource", context);
    helper.propertyKey = config.Get("propertyKey")->Value();
    helper.propertyBaseKey = config.Get("propertyBaseKey")->Value();
    if (helper.propertyKey.empty() || helper.propertyBaseKey.empty())
        context.Error("'propertyKey' and 'propertyBaseKey' are required");
    if (auto path = config.Get("slider")->Value(); !path.empty())
        helper.slider = dynamic_cast<engine::ui::ProgressBar*>(context.ResolveNode("slider", path));
    if (auto path = config.Get("sprite")->Value(); !path.empty())
        helper.sprite = context.ResolveNode("sprite", path);
    if (auto reference = config.Get("tween")->Value(); !reference.empty()) {
        helper.tween = context.ResolveTween("tween", reference);
        // A tween of another kind is reported and dropped, so the builder leaves either a fill
        // tween or null.
        if (helper.tween && helper.tween->kind() != engine::ui::Tween::Kind::Fill) {
            context.Error("'tween' must name a fill tween");
            helper.tween = nullptr;
        }
    }
}

void AddTableHelper(Node& node, JsonNode& config, ComponentContext& context) {
    CheckKeys(config, context, {});
    auto& helper = node.AddComponent<TableHelper>();
    // The cast gives null on a node that isn't a table; the component stays attached without one.
    helper.table = dynamic_cast<engine::ui::Table*>(&node);
    if (!helper.table) context.Error("a TableHelper belongs on a table");
}

void AddTableEntryHelper(Node& node, JsonNode& config, ComponentContext& context) {
    CheckKeys(config, context, {"keys", "labels", "buttons", "gameObjects"});
    auto& helper = node.AddComponent<TableEntryHelper>();
    if (auto keys = config.Get("keys"); keys && keys->IsArray())
        for (const auto& key : keys->Children()) helper.keys.push_back(key->Value());
    helper.labels = NodeList<engine::ui::Label>(config, "labels", context);
    helper.buttons = NodeList<engine::ui::Button>(config, "buttons", context);
    helper.gameObjects = NodeList<Node>(config, "gameObjects", context);
}

void AddRotate(Node& node, JsonNode& config, ComponentContext& context) {
    CheckKeys(config, context, {});
    node.AddComponent<Rotate>();
}

void AddAutoDisableHelper(Node& node, JsonNode& config, ComponentContext& context) {
    CheckKeys(config, context, {"waitSeconds"});
    auto& helper = node.AddComponent<AutoDisableHelper>();
    if (auto seconds = config.Get("waitSeconds")->Value(); !seconds.empty()) {
        // stod throws on text that doesn't start with a number and on values out of range;
        // waitSeconds then keeps its default, as the assignment is not reached.
        try {
            helper.waitSeconds = std::stod(seconds);
        } catch (const std::exception&) {
            context.Error("'waitSeconds' must be a number of seconds");
        }
    }
}

}  // namespace

// These names are what layouts write as "type", so renaming one here breaks the layouts that use
// it.
void LayoutComponents::Register(engine::ui::ComponentRegistry& registry) {
    registry.Register("LabelHelper", AddLabelHelper);
    registry.Register("SliderHelper", AddSliderHelper);
    registry.Register("TableHelper", AddTableHelper);
    registry.Register("TableEntryHelper", AddTableEntryHelper);
    registry.Register("Rotate", AddRotate);
    registry.Register("AutoDisableHelper", AddAutoDisableHelper);
}

}  // namespace Tamarind::Helper
