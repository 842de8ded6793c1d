/*
 * Converts property values to text or number and builds the lookup by name over a table of
 * properties. Both constructors fill the vector first and then call Index, which maps names to
 * positions, so Find needs one hash lookup. The pointer Find returns points into the table's own
 * vector and must not outlive the table.
 */
#include "game/Data/PropertyTable.h"

#include <fmt/format.h>

#include "game/Data/Model.h"

namespace Tamarind::Data {

std::string PropertyValueText(const PropertyValue& value) {
    struct Visitor {
        std::string operator()(int v) const { return std::to_string(v); }
        std::string operator()(float v) const { return fmt::format("{}", v); }
        std::string operator()(bool v) const { return v ? "True" : "False"; }
        std::string operator()(const std::string& v) const { return v; }
    };
    return std::visit(Visitor{}, value);
}

double PropertyValueNumber(const PropertyValue& value) {
    struct Visitor {
        double operator()(int v) const { return v; }
        double operator()(float v) const { return v; }
        double operator()(bool v) const { return v ? 1.0 : 0.0; }
        double operator()(const std::string& v) const {
            float f = 0.0f;
            return ParseFloatText(v, f) ? f : 0.0;
        }
    };
    return std::visit(Visitor{}, value);
}

PropertyTable::PropertyTable(std::initializer_list<Property> properties) : properties_(properties) {
    Index();
}

PropertyTable::PropertyTable(const PropertyTable& base, std::initializer_list<Property> properties)
    : properties_(base.properties_) {
    for (const auto& p : properties) {
        bool replaced = false;
        for (auto& existing : properties_)
            if (existing.name == p.name) {
                // Replacing in place keeps the base table's order in all(); new names go to the
                // end. Entries added earlier in this loop are searched too, so the last of two
                // equal names wins.
                existing = p;
                replaced = true;
            }
        if (!replaced) properties_.push_back(p);
    }
    Index();
}

void PropertyTable::Index() {
    byName_.clear();
    // emplace keeps the first position for a name that occurs twice, so Find returns the earlier
    // entry although all() lists both.
    for (size_t i = 0; i < properties_.size(); ++i) byName_.emplace(properties_[i].name, i);
}

const Property* PropertyTable::Find(std::string_view name) const {
    auto it = byName_.find(std::string(name));
    return it == byName_.end() ? nullptr : &properties_[it->second];
}

}  // namespace Tamarind::Data
