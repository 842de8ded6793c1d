#include "game/Data/Model.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>

#include "engine/json/JsonParser.h"
#include "engine/log/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/resources/Resources.h"
#include "engine/runtime/Random.h"
#include "game/Controller/MainController.h"
#include "game/Data/ContentPreload.h"

namespace Tamarind::Data {

using Controller::MainController;

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::string_view Trim(std::string_view s) {
    while (!s.empty() && IsBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && IsBlank(s.back())) s.remove_suffix(1);
    return s;
}

// A segment that parses as a 32-bit integer selects by position.
bool PositionOf(std::string_view segment, long long& position) {
    int value = 0;
    if (!ParseIntText(segment, value)) return false;
    position = value;
    return true;
}

// Walks a dotted path for reading. Answers the node reached, or nullptr with
// `failure` set when the walk stepped onto (or from) nothing.
// Every typed read comes through here, so the key is cut in place rather than split.
NodePtr Walk(const NodePtr& root, std::string_view key, std::string& failure) {
    NodePtr node = root;
    while (true) {
        const size_t dot = key.find('.');
        const std::string_view segment = key.substr(0, dot);
        if (!node) {
            failure = "path step '" + std::string(segment) + "' from nothing";
            return nullptr;
        }
        long long position = 0;
        node = PositionOf(segment, position) ? node->At(position) : node->Get(segment);
        if (dot == std::string_view::npos) break;
        key.remove_prefix(dot + 1);
    }
    if (!node) failure = "path ends on nothing";
    return node;
}

// The same walk for typed reads, making no placeholders: answers the node
// reached, or `absent` when the path leads to a placeholder (which reads as
// ""), or nullptr with `failure` set exactly where Walk would fail.
const JsonNode* ReadWalk(const JsonNode* root, std::string_view key, bool& absent, std::string& failure) {
    const JsonNode* node = root;
    absent = false;
    while (true) {
        const size_t dot = key.find('.');
        const std::string_view segment = key.substr(0, dot);
        if (!node && !absent) {
            failure = "path step '" + std::string(segment) + "' from nothing";
            return nullptr;
        }
        long long position = 0;
        if (absent) {
            // A placeholder answers a placeholder to every step.
        } else if (PositionOf(segment, position)) {
            const JsonNode* child = node->FindChild(position);
            absent = !child && (node->IsArray() || node->IsAbsent());
            node = child;
        } else {
            const JsonNode* member = node->FindMember(segment);
            absent = !member && !node->IsLeaf();
            node = member;
        }
        if (dot == std::string_view::npos) break;
        key.remove_prefix(dot + 1);
    }
    if (!node && !absent) failure = "path ends on nothing";
    return node;
}

// Built in place: a fighter's missing keys fail on every read of a battle.
void RecordReadFailure(const std::string& failure, const std::string& key, const char* rendered) {
    std::string& message = MainController::exceptionMessage;
    message.assign("Failed to get property value. Returned type's default value. [error = ");
    message.append(failure)
        .append(", key = ")
        .append(key)
        .append(", default = ")
        .append(rendered)
        .append("]");
}

template <typename T>
const char* RenderedDefault() {
    if constexpr (std::is_same_v<T, bool>)
        return "False";
    else if constexpr (std::is_same_v<T, std::string>)
        return "";
    else
        return "0";
}

template <typename T>
bool Convert(const std::string& text, T& out) {
    if constexpr (std::is_same_v<T, std::string>) {
        out = text;
        return true;
    } else if constexpr (std::is_same_v<T, int>) {
        return ParseIntText(text, out);
    } else if constexpr (std::is_same_v<T, float>) {
        return ParseFloatText(text, out);
    } else {
        return ParseBoolText(text, out);
    }
}

template <typename T>
const char* TypeName() {
    if constexpr (std::is_same_v<T, int>)
        return "an integer";
    else if constexpr (std::is_same_v<T, float>)
        return "a float";
    else
        return "a bool";
}

}  // namespace

bool ParseIntText(std::string_view text, int& out) {
    // Every attribute read comes here, nearly always with plain digits: the
    // trim only runs when an end is blank.
    std::string_view s = text;
    if (!s.empty() && (IsBlank(s.front()) || IsBlank(s.back()))) s = Trim(s);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (s.empty()) return false;
    long long value = 0;
    // Nine digits or fewer cannot overflow the check below.
    constexpr size_t kSafeDigits = 9;
    for (size_t i = 0; i < s.size(); ++i) {
        const unsigned digit = static_cast<unsigned char>(s[i]) - unsigned{'0'};
        if (digit > 9) return false;
        value = value * 10 + digit;
        if (i >= kSafeDigits && value > static_cast<long long>(std::numeric_limits<int>::max()) + 1)
            return false;
    }
    if (negative) value = -value;
    if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(value);
    return true;
}

bool ParseFloatText(std::string_view text, float& out) {
    std::string_view s = Trim(text);
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    // Digits with an optional fraction and exponent; no "nan", "inf" or hex.
    if (s.empty() || !(std::isdigit(static_cast<unsigned char>(s.front())) || s.front() == '.')) return false;
    float value = 0.0f;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), value, std::chars_format::general);
    if (ec != std::errc() || end != s.data() + s.size() || !std::isfinite(value)) return false;
    out = negative ? -value : value;
    return true;
}

bool ParseBoolText(std::string_view text, bool& out) {
    std::string_view s = Trim(text);
    auto equalsNoCase = [](std::string_view a, std::string_view b) {
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   return std::tolower(static_cast<unsigned char>(x)) == y;
               });
    };
    if (equalsNoCase(s, "true")) {
        out = true;
        return true;
    }
    if (equalsNoCase(s, "false")) {
        out = false;
        return true;
    }
    return false;
}

void Model::Init() {
    if (auto* preload = ContentPreload::Current())
        if (auto root = preload->Take(dataset)) {
            jsonNode = std::move(root);
            return;
        }
    auto builtIn = engine::Resources::Current().ReadText("Data/" + dataset);
    if (!builtIn) {
        engine::Log::Error("Dataset {}: no built-in resource Data/{}", dataset, dataset);
        jsonNode = nullptr;
        return;
    }
    auto& prefs = engine::PreferenceStore::Current();
    const std::string cacheKey = "gamedata_" + dataset;
    // Read once, outside the store's cache: a downloaded dataset may be megabytes. A stored value
    // that is no text counts as absent.
    if (auto text = prefs.GetLargeString(cacheKey, engine::json::kParsePadding)) {
        engine::json::ParseError error;
        if (auto node = engine::json::ParseDeferred(std::move(*text), "Dataset " + dataset, &error)) {
            jsonNode = node;
            return;
        }
        // The parse in place cannot say where a syntax error is: a copy is parsed to place it.
        if (error.line == 0)
            if (auto again = prefs.GetLargeString(cacheKey)) engine::json::Parse(*again, &error);
        // A bad cached copy must not leave the game without content.
        engine::Log::Error("Dataset {}: cached copy does not parse ({}); using the built-in copy", dataset,
                           error.ToString());
    }
    engine::json::ParseError error;
    jsonNode = engine::json::Parse(*builtIn, &error);
    if (!jsonNode)
        engine::Log::Error("Dataset {}: built-in Data/{}.json:{}", dataset, dataset, error.ToString());
}

NodePtr Model::GetJSON(const std::string& propertyKey) const {
    if (propertyKey.empty() || !jsonNode) return JsonNode::MakeLeaf(std::string());
    std::string failure;
    NodePtr node = Walk(jsonNode, propertyKey, failure);
    if (!node) {
        MainController::exceptionMessage =
            "Failed to get JSON. Returned empty. [error = " + failure + ", key = " + propertyKey + "]";
        return JsonNode::MakeLeaf(std::string());
    }
    return node;
}

bool Model::HasKey(const std::string& propertyKey) const {
    if (propertyKey.empty() || !jsonNode) return false;
    long long position = 0;
    const bool byPosition = PositionOf(propertyKey, position);
    NodePtr node = byPosition ? jsonNode->At(position) : jsonNode->Get(propertyKey);
    if (!node) {
        const char* failure = byPosition ? "no member at that position" : "a plain value has no members";
        MainController::exceptionMessage =
            std::string("Failed to get property value. Returned false. [error = ") + failure +
            ", key = " + propertyKey + "]";
        return false;
    }
    return !node->Value().empty();
}

template <typename T>
T Model::Get(const std::string& propertyKey) const {
    if (propertyKey.empty() || !jsonNode) return T{};
    std::string failure;
    bool absent = false;
    const JsonNode* node = ReadWalk(jsonNode.get(), propertyKey, absent, failure);
    if (!node && !absent) {
        RecordReadFailure(failure, propertyKey, RenderedDefault<T>());
        return T{};
    }
    static const std::string kNoText;
    const std::string& text = node ? node->Value() : kNoText;
    T value{};
    if (!Convert(text, value)) {
        if constexpr (!std::is_same_v<T, std::string>) {
            static std::string failure;
            failure.assign("'").append(text).append("' is not ").append(TypeName<T>());
            RecordReadFailure(failure, propertyKey, RenderedDefault<T>());
        }
        return T{};
    }
    return value;
}

template int Model::Get<int>(const std::string&) const;
template float Model::Get<float>(const std::string&) const;
template bool Model::Get<bool>(const std::string&) const;
template std::string Model::Get<std::string>(const std::string&) const;

std::vector<Model> Model::GetCollection(const std::string& propertyKey, bool random) const {
    std::vector<Model> list;
    if (!jsonNode) return list;
    NodePtr node = propertyKey.empty() ? jsonNode : jsonNode->Get(propertyKey);
    if (!node) return list;
    for (auto& child : node->Children()) list.emplace_back(child);
    if (random && list.size() > 1) {
        std::vector<std::pair<int, size_t>> keys;
        keys.reserve(list.size());
        // The process's one seedable source rather than a fresh one, so that a seeded run replays.
        auto& rng = engine::Random::Current();
        for (size_t i = 0; i < list.size(); ++i)
            keys.emplace_back(rng.Range(std::numeric_limits<int>::min(), std::numeric_limits<int>::max()), i);
        std::stable_sort(keys.begin(), keys.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::vector<Model> shuffled;
        shuffled.reserve(list.size());
        for (auto& [_, i] : keys) shuffled.push_back(std::move(list[i]));
        list = std::move(shuffled);
    }
    return list;
}

void Model::Set(const std::string& propertyKey, const std::string& value) {
    if (propertyKey.empty() || !jsonNode) return;
    // Each step but the last is walked (and made where absent), the key cut in place.
    std::string_view last = propertyKey;
    NodePtr node = jsonNode;
    for (size_t dot = last.find('.'); dot != std::string_view::npos && node; dot = last.find('.')) {
        node = node->Get(last.substr(0, dot));
        last.remove_prefix(dot + 1);
    }
    // A path through an existing leaf has nowhere to go; the write is dropped.
    // A leaf an earlier write made takes the new text in place.
    JsonNode::MemberHint hint;
    if (node) node->SetLeaf(last, value, hint);
    RefreshLabel(propertyKey);
}

void Model::Set(const std::string& propertyKey, int value) {
    Set(propertyKey, std::to_string(value));
}
void Model::Set(const std::string& propertyKey, bool value) {
    Set(propertyKey, std::string(value ? "True" : "False"));
}

void Model::RefreshLabel(const std::string& propertyKey) {
    auto it = listenedLabels.find(propertyKey);
    if (it == listenedLabels.end()) return;
    // Copy first: a label's refresh may register further labels.
    auto labels = it->second;
    for (auto& weak : labels)
        if (auto label = weak.lock()) label->Refresh();
    auto& live = listenedLabels[propertyKey];
    live.erase(std::remove_if(live.begin(), live.end(), [](const auto& w) { return w.expired(); }),
               live.end());
}

void Model::AddListener(const std::string& propertyKey, const std::shared_ptr<LabelListener>& label) {
    auto& list = listenedLabels[propertyKey];
    for (auto& existing : list)
        if (existing.lock() == label) return;
    list.push_back(label);
}

PropertyValue Model::Item(const std::string& propertyName) {
    if (const PropertyTable* table = Properties())
        if (const Property* p = table->Find(propertyName)) return p->read(*this);
    return PropertyValue(Get<int>(propertyName));
}

void Model::SetItem(const std::string& propertyName, const PropertyValue& value) {
    if (const PropertyTable* table = Properties())
        if (const Property* p = table->Find(propertyName); p && p->write) {
            p->write(*this, value);
            return;
        }
    Set(propertyName, PropertyValueText(value));
}

}  // namespace Tamarind::Data
