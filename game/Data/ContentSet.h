#pragma once

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "engine/json/JsonNode.h"

namespace Tamarind::Data {

// The datasets under check, by name, with the lookups the checks share. Reads
// never create members (absent keys give null or empty text).
class ContentSet {
public:
    using NodePtr = engine::json::NodePtr;

    // Every dataset the game loads, in the order it builds them.
    static const std::vector<std::string>& DatasetNames();
    // The content datasets without "config", in the order their collections are built.
    static const std::vector<std::string>& ContentDatasets();
    static bool IsDataset(const std::string& name);

    void Add(const std::string& name, NodePtr root);
    bool Has(const std::string& name) const { return roots_.count(name) > 0; }
    // The names added, known datasets or not.
    std::vector<std::string> Names() const;
    NodePtr Root(const std::string& name) const;
    // The elements of a dataset's array (empty when missing or not an array).
    std::vector<NodePtr> Records(const std::string& name) const;
    bool HasId(const std::string& dataset, const std::string& id) const;
    NodePtr Find(const std::string& dataset, const std::string& id) const;
    // The highest "level" of the work positions (0 without any).
    int HighestPosition() const;
    // Whether some record of `dataset` has this "pool".
    bool HasPool(const std::string& dataset, const std::string& pool) const;

    // A member of an object, or null when the node is no object or lacks it.
    static NodePtr Member(const NodePtr& node, std::string_view key);
    // The text of a leaf member, or empty text.
    static std::string Text(const NodePtr& node, std::string_view key);
    // Scalar readings as the game reads them: decimal digits with an optional
    // sign; a float; true/false in any letter case.
    static bool IsInteger(const std::string& text);
    static bool IsNumber(const std::string& text);
    static bool IsBool(const std::string& text);
    static bool IsTrue(const std::string& text);
    static bool IsAllDigits(const std::string& text);

private:
    std::map<std::string, NodePtr> roots_;
    std::map<std::string, std::set<std::string>> ids_;
};

}  // namespace Tamarind::Data
