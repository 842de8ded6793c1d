#pragma once

#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "engine/json/JsonNode.h"
#include "game/Data/LabelListener.h"
#include "game/Data/PropertyTable.h"

namespace Tamarind::Data {

using engine::json::JsonNode;
using engine::json::NodePtr;

// A typed view over one node of a JSON document: the base of every record.
// Values are addressed by dotted key paths; a numeric segment selects by
// position when reading. Reads never fail towards the caller: a failed read
// answers the type's default and leaves a message in
// MainController::exceptionMessage. Every write stores a string leaf.
class Model {
public:
    Model() = default;
    explicit Model(NodePtr node) : jsonNode(std::move(node)) {}
    // Remembers the dataset name; the node stays empty until Init.
    explicit Model(std::string datasetName) : dataset(std::move(datasetName)) {}
    Model(const Model&) = default;
    Model& operator=(const Model&) = default;
    Model(Model&&) noexcept = default;
    Model& operator=(Model&&) noexcept = default;
    virtual ~Model() = default;

    // Loads `dataset`: the cached "gamedata_" + dataset text when present,
    // else the built-in resource "Data/" + dataset.
    void Init();

    NodePtr GetJSON(const std::string& propertyKey) const;
    bool HasKey(const std::string& propertyKey) const;
    int Get(const std::string& propertyKey) const { return Get<int>(propertyKey); }
    // T is one of std::string, bool, int, float.
    template <typename T>
    T Get(const std::string& propertyKey) const;

    std::vector<Model> GetCollection() const { return GetCollection(std::string(), false); }
    std::vector<Model> GetCollection(const std::string& propertyKey, bool random = false) const;

    void Set(const std::string& propertyKey, const std::string& value);
    void Set(const std::string& propertyKey, const char* value) { Set(propertyKey, std::string(value)); }
    void Set(const std::string& propertyKey, int value);
    void Set(const std::string& propertyKey, bool value);

    void RefreshLabel(const std::string& propertyKey);
    // Registers a label of the view binding as listening to one exact key (once per label and key).
    void AddListener(const std::string& propertyKey, const std::shared_ptr<LabelListener>& label);

    // The named-property indexer: the record type's own accessor when it has
    // one of that exact name, else the integer (read) or text (write) under
    // that key path.
    PropertyValue Item(const std::string& propertyName);
    void SetItem(const std::string& propertyName, const PropertyValue& value);

    // The record type's table of named properties; none in the base.
    virtual const PropertyTable* Properties() const { return nullptr; }

    bool HasNode() const { return jsonNode != nullptr; }
    // The save format text of the node ("" without node).
    std::string ToString() const { return jsonNode ? jsonNode->ToString() : std::string(); }

    NodePtr jsonNode;
    std::string dataset;
    std::map<std::string, std::vector<std::weak_ptr<LabelListener>>> listenedLabels;
};

// Conversions of a leaf's text, exactly as the typed reads apply them.
// Each answers false (and leaves `out` alone) when the text does not convert.
bool ParseIntText(std::string_view text, int& out);
bool ParseFloatText(std::string_view text, float& out);
bool ParseBoolText(std::string_view text, bool& out);

extern template int Model::Get<int>(const std::string&) const;
extern template float Model::Get<float>(const std::string&) const;
extern template bool Model::Get<bool>(const std::string&) const;
extern template std::string Model::Get<std::string>(const std::string&) const;

}  // namespace Tamarind::Data
