/*
 * Keeps a bounded event list inside the player's save record. Readers and the writer both look the
 * array up in the save on each call, so no copy of it is held here.
 */
#include "game/Data/CareerJournal.h"

#include <algorithm>

#include "engine/json/JsonNode.h"
#include "engine/log/Log.h"
#include "game/Data/Player.h"

namespace Tamarind::Data {

using engine::json::JsonNode;

namespace {
// The journal's array, or nothing when the save has none (or a broken one).
engine::json::NodePtr ArrayOf(const Player& player) {
    if (!player.jsonNode || !player.jsonNode->IsObject()) return nullptr;
    auto node = player.jsonNode->Get(CareerJournal::kKey);
    return node && node->IsArray() ? node : nullptr;
}
}  // namespace

void CareerJournal::Add(const std::string& dayLabel, const std::string& text) {
    if (!player_.jsonNode || !player_.jsonNode->IsObject()) return;
    auto entry = JsonNode::MakeObject();
    entry->Set("day", JsonNode::MakeLeaf(dayLabel));
    entry->Set("text", JsonNode::MakeLeaf(text));
    auto array = ArrayOf(player_);
    if (!array) {
        auto existing = player_.jsonNode->Get(kKey);
        if (existing && !existing->IsAbsent())
            engine::Log::Error("CareerJournal: the save's \"{}\" is not a list; a new journal starts", kKey);
        array = JsonNode::MakeArray();
        player_.jsonNode->Set(kKey, array);
        // The array is fetched again from the save, so the entry is appended to the node the
        // record holds, whatever Set did with the one passed in.
        array = ArrayOf(player_);
        if (!array) return;
    }
    if (array->Count() >= kLimit) {
        // Arrays cannot drop an element: keep the newest in a fresh one.
        auto kept = JsonNode::MakeArray();
        const auto children = array->Children();
        // With 200 entries the copy starts at index 1 and keeps 199, leaving room for the new one;
        // an overlong list of 250 starts at 51 and also ends at 200.
        for (size_t i = children.size() - (kLimit - 1); i < children.size(); ++i)
            kept->Add(children[i]->Clone());
        player_.jsonNode->Set(kKey, kept);
        array = ArrayOf(player_);
        if (!array) return;
    }
    array->Add(entry);
}

std::vector<Model> CareerJournal::Entries() const {
    std::vector<Model> entries;
    if (auto array = ArrayOf(player_))
        for (const auto& child : array->Children())
            if (child->IsObject()) entries.emplace_back(child);
    return entries;
}

std::vector<Model> CareerJournal::NewestFirst() const {
    auto entries = Entries();
    std::reverse(entries.begin(), entries.end());
    return entries;
}

// Counts every element, including any non-object ones that Entries leaves out.
size_t CareerJournal::size() const {
    auto array = ArrayOf(player_);
    return array ? array->Count() : 0;
}

}  // namespace Tamarind::Data
