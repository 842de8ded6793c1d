#pragma once

#include <string>

#include "game/Data/Model.h"

namespace Tamarind::Data {

// The account profile, stored as the cached dataset "profile". Every writer
// stores the profile at once. The highest slot number handed out so far,
// `currentSaveIndex`, lives in its own preference key, not in the JSON.
class Profile : public Model {
public:
    // Loads the stored profile (or the built-in one). A profile that is
    // missing or unreadable starts empty, so that writers always have a record
    // to store.
    Profile();

    std::string id() const { return Get<std::string>("id"); }
    void SetId(const std::string& value);
    std::string name() const { return Get<std::string>("name"); }
    void SetName(const std::string& value);
    std::string email() const { return Get<std::string>("email"); }
    void SetEmail(const std::string& value);
    std::string facebookId() const { return Get<std::string>("facebookId"); }
    void SetFacebookId(const std::string& value);
    int currentSaveIndex() const;
    void SetCurrentSaveIndex(int value);

    // Stores the profile under "gamedata_profile" and flushes.
    void Save();
    // Removes the stored profile and flushes.
    void Delete();

    // From the server's profile answer; not stored.
    NodePtr deviceIds;

    static constexpr const char* kPreferenceKey = "gamedata_profile";
    static constexpr const char* kCurrentSaveIndexKey = "currentSaveIndex";

private:
    void SetAndSave(const char* key, const std::string& value);
};

}  // namespace Tamarind::Data
