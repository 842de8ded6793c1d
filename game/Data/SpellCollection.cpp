/*
 * Joins a record's spell entries to the content spells by id. The content supplies the node, the
 * entry the level and selection, and an id listed twice yields two spells.
 */
#include "game/Data/SpellCollection.h"

namespace Tamarind::Data {

std::vector<Spell> SpellCollection::OwnedBy(const Model& owner) const {
    std::vector<Spell> owned;
    for (const Model& entry : owner.GetCollection("spells")) {
        const Spell* content = GetSpellById(entry.Get<std::string>("id"));
        if (!content) continue;
        Spell& spell = owned.emplace_back(content->jsonNode);
        spell.level = entry.Get<int>("level");
        spell.selected = entry.Get<bool>("selected");
    }
    return owned;
}

}  // namespace Tamarind::Data
