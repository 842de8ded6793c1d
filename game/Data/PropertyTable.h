#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <unordered_map>
#include <variant>
#include <vector>

namespace Tamarind::Data {

class Model;

// A named property's value: whatever type its accessor has.
using PropertyValue = std::variant<int, float, bool, std::string>;

// Text of a value as the game stores it: 5, 2.5, True, or the text itself.
std::string PropertyValueText(const PropertyValue& value);
// Numeric reading of a value (text that is not a number reads 0, bools 1/0).
double PropertyValueNumber(const PropertyValue& value);

// One named property of a record type: a reader and an optional writer that
// applies the property's bounds and side effects.
struct Property {
    // Where a read takes its value from: the record's key of the same name, a
    // computation over other values on every read, or a field of the object
    // outside the record. Only the first is ever stored.
    enum class Source { Record, Computed, Field };
    std::string name;
    std::function<PropertyValue(Model&)> read;
    std::function<void(Model&, const PropertyValue&)> write;  // empty when read-only
    Source source = Source::Record;
};

// A record type's static table of named properties, looked up by exact name.
class PropertyTable {
public:
    PropertyTable(std::initializer_list<Property> properties);
    // A table that extends a base type's table (own entries win).
    PropertyTable(const PropertyTable& base, std::initializer_list<Property> properties);

    const Property* Find(std::string_view name) const;
    const std::vector<Property>& all() const { return properties_; }

private:
    void Index();
    std::vector<Property> properties_;
    std::unordered_map<std::string, size_t> byName_;
};

namespace detail {
template <typename T>
T ValueAs(const PropertyValue& v) {
    if constexpr (std::is_same_v<T, std::string>) {
        return PropertyValueText(v);
    } else if constexpr (std::is_same_v<T, bool>) {
        if (auto b = std::get_if<bool>(&v)) return *b;
        if (auto s = std::get_if<std::string>(&v)) return *s == "True" || *s == "true" || *s == "TRUE";
        return PropertyValueNumber(v) != 0.0;
    } else if constexpr (std::is_same_v<T, int>) {
        if (auto i = std::get_if<int>(&v)) return *i;
        return static_cast<int>(PropertyValueNumber(v));
    } else {
        return static_cast<T>(PropertyValueNumber(v));
    }
}
template <typename M>
struct MemberTraits;
template <typename C, typename R>
struct MemberTraits<R (C::*)() const> {
    using Class = C;
    using Result = std::decay_t<R>;
};
template <typename C, typename R>
struct MemberTraits<R (C::*)()> {
    using Class = C;
    using Result = std::decay_t<R>;
};
template <typename M>
struct SetterTraits;
template <typename C, typename A>
struct SetterTraits<void (C::*)(A)> {
    using Class = C;
    using Arg = std::decay_t<A>;
};
}  // namespace detail

// A property from a record's reader and writer member functions:
//   MakeProperty<&Player::cash, &Player::SetCash>("cash")
template <auto Getter, auto Setter = nullptr>
Property MakeProperty(std::string name) {
    using G = detail::MemberTraits<decltype(Getter)>;
    using C = typename G::Class;
    Property p;
    p.name = std::move(name);
    p.read = [](Model& m) -> PropertyValue { return PropertyValue((static_cast<C&>(m).*Getter)()); };
    if constexpr (!std::is_same_v<decltype(Setter), std::nullptr_t>) {
        using S = detail::SetterTraits<decltype(Setter)>;
        p.write = [](Model& m, const PropertyValue& v) {
            (static_cast<typename S::Class&>(m).*Setter)(detail::ValueAs<typename S::Arg>(v));
        };
    }
    return p;
}

}  // namespace Tamarind::Data
