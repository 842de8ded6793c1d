/*
 * Looks up a record's "variables" node once, at construction, and hands out its children by
 * position as Variable views.
 */
#include "game/Data/VariableList.h"

#include "game/Data/Variable.h"

namespace Tamarind::Data {

VariableList::VariableList(const Model& owner) : owner_(owner.jsonNode) {
    if (owner_) list_ = owner_->Get("variables");
}

VariableList VariableList::None(const Model& owner) {
    VariableList list;
    list.owner_ = owner.jsonNode;
    return list;
}

size_t VariableList::size() const {
    return list_ ? list_->Count() : 0;
}

std::optional<Variable> VariableList::At(long long position) const {
    // An absent list has size 0, so every position is refused here before `list_` is dereferenced.
    if (position < 0 || static_cast<unsigned long long>(position) >= size()) return std::nullopt;
    return Variable(list_->At(position));
}

}  // namespace Tamarind::Data
