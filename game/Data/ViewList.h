#pragma once

#include <string_view>
#include <vector>

#include "game/Data/Model.h"

namespace Tamarind::Data {

// Typed views over the children of a record's member `key` (an array, or the
// values of an object), in document order, built afresh on every call; an
// absent member gives an empty list. The same selection as GetCollection(key).
template <typename View>
std::vector<View> ViewsOf(const Model& record, std::string_view key) {
    std::vector<View> views;
    if (!record.jsonNode) return views;
    const NodePtr list = record.jsonNode->Get(key);
    if (!list) return views;
    const auto children = list->Children();
    views.reserve(children.size());
    for (const NodePtr& child : children) views.emplace_back(child);
    return views;
}

}  // namespace Tamarind::Data
