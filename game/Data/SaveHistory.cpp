/*
 * Moves save texts between a slot's current key and its numbered generation keys in the preference
 * store. A save calls Push before the current key is overwritten and Stored afterwards, and Loads
 * decides which texts are worth keeping or restoring. The text remembered by Stored is shared by
 * all slots, which works because Loads judges the text alone. Push leaves flushing to its caller,
 * while Restore and Delete flush themselves.
 */
#include "game/Data/SaveHistory.h"

#include <vector>

#include "engine/json/JsonParser.h"
#include "engine/log/Log.h"
#include "engine/prefs/PreferenceStore.h"

namespace Tamarind::Data {

namespace {
engine::PreferenceStore& Prefs() {
    return engine::PreferenceStore::Current();
}

std::string GenerationKey(const std::string& slotKey, int generation) {
    return slotKey + "_prev" + std::to_string(generation);
}
}  // namespace

std::string SaveHistory::Key(int saveIndex, bool endless, int generation) {
    return GenerationKey(Player::SlotKey(saveIndex, endless), generation);
}

bool SaveHistory::Loads(const std::string& text) {
    // Must come before the comparison below: LastStored starts out empty, so an empty text would
    // otherwise count as loadable.
    if (text.empty()) return false;
    // What this process stored last is known to load: the day loop's saves skip the parse.
    if (text == LastStored()) return true;
    const auto node = engine::json::Parse(text);
    return node && node->IsObject() && node->Count() > 0;
}

SaveHistory::State SaveHistory::StateOf(int saveIndex, bool endless) {
    const std::string key = Player::SlotKey(saveIndex, endless);
    if (!Prefs().HasKey(key)) return State::Empty;
    // A key that exists but holds an empty text is Broken, not Empty.
    return Loads(Prefs().GetString(key)) ? State::Good : State::Broken;
}

void SaveHistory::Push(int saveIndex, bool endless, const std::string& newText) {
    auto& prefs = Prefs();
    // The day's save comes here: the slot's key is made once for all its generations.
    const std::string key = Player::SlotKey(saveIndex, endless);
    const std::string current = prefs.GetString(key);
    // Storing the same text again must not shift the history, or repeated saves would fill both
    // generations with copies of one state.
    if (current == newText || !Loads(current)) return;
    // Oldest first, so no text is overwritten before it is copied: with kDepth 2, _prev1 goes to
    // _prev2, then the current save takes _prev1.
    for (int generation = kDepth; generation > 1; --generation) {
        const std::string newer = GenerationKey(key, generation - 1);
        if (prefs.HasKey(newer)) prefs.SetString(GenerationKey(key, generation), prefs.GetString(newer));
    }
    prefs.SetString(GenerationKey(key, 1), current);
}

void SaveHistory::Stored(const std::string& text) {
    LastStored() = text;
}

std::string& SaveHistory::LastStored() {
    static std::string text;
    return text;
}

std::optional<SaveHistory::Previous> SaveHistory::NewestRestorable(int saveIndex, bool endless) {
    for (int generation = 1; generation <= kDepth; ++generation) {
        const std::string key = Key(saveIndex, endless, generation);
        const std::string text = Prefs().GetString(key);
        if (!Loads(text)) continue;
        return Previous{generation, Player(engine::json::Parse(text))};
    }
    return std::nullopt;
}

bool SaveHistory::Restore(int saveIndex, bool endless, int generation) {
    auto& prefs = Prefs();
    if (generation < 1 || generation > kDepth) return false;
    const std::string text = prefs.GetString(Key(saveIndex, endless, generation));
    if (!Loads(text)) return false;
    const std::string key = Player::SlotKey(saveIndex, endless);
    prefs.SetString(key, text);
    // Generations older than the restored one move up; the rest are gone.
    std::vector<std::string> older;
    // Collected before any generation key is rewritten. Restoring 1 leaves the old _prev2 to
    // become _prev1; restoring 2 leaves nothing, so both keys are deleted.
    for (int g = generation + 1; g <= kDepth; ++g) {
        const std::string k = Key(saveIndex, endless, g);
        if (prefs.HasKey(k)) older.push_back(prefs.GetString(k));
    }
    for (int g = 1; g <= kDepth; ++g) {
        const size_t i = static_cast<size_t>(g - 1);
        if (i < older.size())
            prefs.SetString(Key(saveIndex, endless, g), older[i]);
        else
            prefs.DeleteKey(Key(saveIndex, endless, g));
    }
    prefs.Flush();
    engine::Log::Info("[Player] Restored {} from its previous save {}", key, generation);
    return true;
}

void SaveHistory::Delete(int saveIndex, bool endless) {
    auto& prefs = Prefs();
    prefs.DeleteKey(Player::SlotKey(saveIndex, endless));
    for (int generation = 1; generation <= kDepth; ++generation)
        prefs.DeleteKey(Key(saveIndex, endless, generation));
    prefs.Flush();
}

}  // namespace Tamarind::Data
