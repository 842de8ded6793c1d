/*
 * Keeps the account's identity fields in one JSON object, read from the preference store when the
 * object is built and written back whole by each setter here. The field setters go through
 * SetAndSave, which changes the record and then calls Save; the slot number bypasses the record.
 */
#include "game/Data/Profile.h"

#include "engine/json/JsonParser.h"
#include "engine/log/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/resources/Resources.h"

namespace Tamarind::Data {

// Loaded like a dataset (stored copy, else the built-in "Data/profile"), but
// without requiring the built-in resource: there is none to ship, and without
// a record the writers would silently store nothing.
Profile::Profile() : Model(std::string("profile")) {
    auto& prefs = engine::PreferenceStore::Current();
    std::string text;
    const char* source = kPreferenceKey;
    // The key's presence decides, not its content: a stored but empty text starts an empty profile
    // without a log line and does not fall back to the built-in copy.
    if (prefs.HasKey(kPreferenceKey)) {
        text = prefs.GetString(kPreferenceKey);
    } else if (auto builtIn = engine::Resources::Current().ReadText("Data/profile")) {
        text = *builtIn;
        source = "Data/profile";
    }
    if (!text.empty()) {
        engine::json::ParseError error;
        jsonNode = engine::json::Parse(text, &error);
        if (!jsonNode)
            engine::Log::Error("[Profile] {} does not parse ({}); starting an empty profile", source,
                               error.ToString());
        else if (!jsonNode->IsObject()) {
            // Text such as [1,2] parses but has no named members to read or set, so it is dropped
            // and replaced by an empty object below.
            engine::Log::Error("[Profile] {} is not a JSON object; starting an empty profile", source);
            jsonNode = nullptr;
        }
    }
    if (!jsonNode) jsonNode = JsonNode::MakeObject();
}

void Profile::SetAndSave(const char* key, const std::string& value) {
    Set(key, value);
    Save();
}

void Profile::SetId(const std::string& value) {
    SetAndSave("id", value);
}
void Profile::SetName(const std::string& value) {
    SetAndSave("name", value);
}
void Profile::SetEmail(const std::string& value) {
    SetAndSave("email", value);
}
void Profile::SetFacebookId(const std::string& value) {
    SetAndSave("facebookId", value);
}

int Profile::currentSaveIndex() const {
    return engine::PreferenceStore::Current().GetInt(kCurrentSaveIndexKey, 0);
}

void Profile::SetCurrentSaveIndex(int value) {
    engine::PreferenceStore::Current().SetInt(kCurrentSaveIndexKey, value);
    // Save rewrites the profile text too, but is needed here for its flush, which covers the
    // number just set.
    Save();
}

void Profile::Save() {
    auto& prefs = engine::PreferenceStore::Current();
    prefs.SetString(kPreferenceKey, ToString());
    prefs.Flush();
}

void Profile::Delete() {
    auto& prefs = engine::PreferenceStore::Current();
    // The slot number has its own key and survives this. The record in memory is kept as well, so
    // a later setter stores the profile again.
    prefs.DeleteKey(kPreferenceKey);
    prefs.Flush();
}

}  // namespace Tamarind::Data
