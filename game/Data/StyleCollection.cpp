/*
 * Joins a record's style entries to the content styles by id, setting the owner's state on new
 * views and leaving the content styles untouched.
 */
#include "game/Data/StyleCollection.h"

namespace Tamarind::Data {

std::vector<Style> StyleCollection::OwnedBy(const Model& owner) const {
    std::vector<Style> owned;
    for (const Model& entry : owner.GetCollection("styles")) {
        const Style* content = GetStyleById(entry.Get<std::string>("id"));
        if (!content) continue;
        // The reference is used only before the next emplace_back, which may move the elements.
        Style& style = owned.emplace_back(content->jsonNode);
        style.level = entry.Get<int>("level");
        style.selected = entry.Get<bool>("selected");
        style.strike = entry.Get<bool>("strike");
    }
    return owned;
}

}  // namespace Tamarind::Data
