// The account profile: writers that store at once, the slot counter in its
// own preference, and stored profiles that cannot be read.
#include <gtest/gtest.h>

#include "engine/log/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/Data/Profile.h"

using Tamarind::Data::Profile;

namespace {

class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        engine::Log::ClearRecent();
        prefs = std::make_shared<engine::PreferenceStore>();
        engine::PreferenceStore::SetCurrent(prefs);
    }
    void TearDown() override {
        engine::PreferenceStore::SetCurrent(std::make_shared<engine::PreferenceStore>());
    }
    std::shared_ptr<engine::PreferenceStore> prefs;
};

}  // namespace

TEST_F(ProfileTest, EveryWriterStoresTheProfileAtOnce) {
    Profile profile;
    EXPECT_EQ(profile.name(), "");
    EXPECT_EQ(profile.currentSaveIndex(), 0);

    profile.SetName("阿明");
    // Checked after a single writer, with no save call between. Members not yet set are left out
    // of the text, and later ones are appended in the order they are first set.
    EXPECT_EQ(prefs->GetString("gamedata_profile"), R"({"name":"阿明"})");
    profile.SetId("p-17");
    profile.SetEmail("ming@example.org");
    profile.SetFacebookId("fb-9");
    profile.SetCurrentSaveIndex(3);
    EXPECT_EQ(prefs->GetInt("currentSaveIndex"), 3);
    EXPECT_EQ(prefs->GetString("gamedata_profile"),
              R"({"name":"阿明", "id":"p-17", "email":"ming@example.org", "facebookId":"fb-9"})");

    // The constructor reads the current store, so a second object sees what the first one wrote.
    // The slot counter comes back as well, though it lives under its own key.
    Profile reloaded;
    EXPECT_EQ(reloaded.id(), "p-17");
    EXPECT_EQ(reloaded.name(), "阿明");
    EXPECT_EQ(reloaded.email(), "ming@example.org");
    EXPECT_EQ(reloaded.facebookId(), "fb-9");
    EXPECT_EQ(reloaded.currentSaveIndex(), 3);

    reloaded.Delete();
    EXPECT_FALSE(prefs->HasKey("gamedata_profile"));
    EXPECT_EQ(Profile().name(), "");
    EXPECT_EQ(Profile().currentSaveIndex(), 3);  // the slot counter is not part of the profile
}

// A cut-off object, a list and a bare text each fail to give a profile. Unlike a player slot,
// whose damaged text is kept, the next write here replaces it with a new object that holds just
// the name.
TEST_F(ProfileTest, UnreadableStoredProfilesStartEmptyAndStillSave) {
    for (const char* stored : {"{\"name\": ", "[ \"a\" ]", "\"x\""}) {
        // Emptied in each pass, so the error line found below belongs to this text.
        engine::Log::ClearRecent();
        prefs->SetString("gamedata_profile", stored);
        Profile profile;
        EXPECT_EQ(profile.name(), "") << stored;
        bool logged = false;
        for (const auto& line : engine::Log::Recent())
            logged |= line.level == engine::Log::Level::Error &&
                      line.text.find("gamedata_profile") != std::string::npos;
        EXPECT_TRUE(logged) << stored;
        profile.SetName("新");
        EXPECT_EQ(prefs->GetString("gamedata_profile"), R"({"name":"新"})") << stored;
    }
}
