// The save format, the slots, creation of records and the identity defaults.
#include <map>

#include "PlayerTestSupport.h"
#include "game/Data/Character.h"

using namespace PlayerTests;
using engine::json::NodePtr;
using Tamarind::Data::Character;
using Tamarind::Data::PropertyValueText;

namespace {

// Every leaf of a tree by its dotted path.
void Flatten(const NodePtr& node, const std::string& path, std::map<std::string, std::string>& out) {
    // Only objects are descended into, so {"a": {"b": "1"}} becomes "a.b" with the value "1",
    // while an array counts as one leaf with its own Value(). An object without members leaves no
    // trace in the map.
    if (node->IsObject()) {
        for (const auto& key : node->Keys())
            Flatten(node->Get(key), path.empty() ? key : path + "." + key, out);
    } else {
        out[path] = node->Value();
    }
}

std::map<std::string, std::string> Leaves(const std::string& json) {
    std::map<std::string, std::string> out;
    Flatten(ParseOrFail(json), "", out);
    return out;
}

// Whether every member value of the text is a string, an object or an array.
bool EveryValueIsQuoted(const std::string& text) {
    // Relies on compact text: a space after the colon would count as an unquoted value. If the
    // text ends there, the index equals the size and reads as a null character, which also gives
    // false.
    for (size_t at = text.find("\":"); at != std::string::npos; at = text.find("\":", at + 2)) {
        const char next = text[at + 2];
        if (next != '"' && next != '{' && next != '[') return false;
    }
    return true;
}

std::string FixtureSave() {
    auto text = engine::ReadFile(std::string(TAMARIND_TEST_DATA) + "/player/save.json");
    EXPECT_TRUE(text);
    return text.value_or("{}");
}

}  // namespace

// The number is padded to three digits but not cut to them: 7 gives 007, while 1000 keeps its
// four.
TEST(PlayerSlots, KeysHaveAtLeastThreeDigitsAndTheEndlessSuffix) {
    struct Case {
        int slot;
        bool endless;
        const char* key;
    } cases[] = {
        {7, false, "save_007"},
        {7, true, "save_007_endless"},
        {0, false, "save_000"},
        {12, false, "save_012"},
        {999, true, "save_999_endless"},
        {1000, false, "save_1000"},
        {1234, true, "save_1234_endless"},
    };
    for (const auto& c : cases) EXPECT_EQ(Player::SlotKey(c.slot, c.endless), c.key);
}

TEST_F(PlayerTest, SaveRoundTripKeepsEveryKeyAsStrings) {
    // This and the application version are set before Save, which stamps them into the record: 23
    // becomes dataVersion, and the application version becomes bundleVersion.
    prefs->SetInt("gamedata_version", 23);
    Player::applicationVersion = "1.4.2";
    const std::string original = FixtureSave();
    Player player = PlayerFrom(original);
    player.SetCompleted(true);  // a flag written by the record itself
    player.Save();

    ASSERT_TRUE(prefs->HasKey("save_007"));
    EXPECT_FALSE(prefs->HasKey("save_007_endless"));
    const std::string stored = prefs->GetString("save_007");
    EXPECT_TRUE(Logged(engine::Log::Level::Info, "[Player] Saved succesfully to PlayerPrefs Key: save_007"));

    // On disk every scalar is a JSON string, whatever form it was read in.
    EXPECT_TRUE(EveryValueIsQuoted(stored)) << stored;
    EXPECT_NE(stored.find(R"("day":"12")"), std::string::npos);
    EXPECT_NE(stored.find(R"("cash":"-120")"), std::string::npos);
    EXPECT_NE(stored.find(R"("completed":"True")"), std::string::npos);

    // Starts from the fixture's own leaves and overrides just the three that this run sets. Since
    // whole maps are compared, a key that gets lost, renamed or added on the way to the store
    // fails the test.
    auto expected = Leaves(original);
    expected["completed"] = "True";
    expected["dataVersion"] = "23";
    expected["bundleVersion"] = "1.4.2";
    EXPECT_EQ(Leaves(stored), expected);

    // Read back, every named property answers what the original record did.
    Player loaded = Player::FromSlot(7);
    ASSERT_TRUE(loaded.HasNode());
    EXPECT_TRUE(
        Logged(engine::Log::Level::Info, "[Player] Loaded succesfully from PlayerPrefs Key: save_007"));
    // Going through the property table covers attributes added later without a change here.
    // Comparing texts avoids having to know each property's type.
    for (const auto& property : Player::PropertyTableOfPlayer().all())
        EXPECT_EQ(PropertyValueText(loaded.Item(property.name)),
                  PropertyValueText(player.Item(property.name)))
            << property.name;
    // The version is static and TearDown leaves it alone, so it is put back for the tests that
    // follow.
    Player::applicationVersion = "0.1.0";
}

// Both records name slot 3, and only the endless flag keeps their keys apart. The days differ, so
// if the second save landed on the first, the normal slot would read back as 1801.
TEST_F(PlayerTest, EndlessSaveGoesBesideTheNormalOne) {
    Player normal = PlayerFrom(R"({"saveIndex": "3", "day": "1800"})");
    normal.Save();
    Player endless = PlayerFrom(R"({"saveIndex": "3", "day": "1801", "endless": "True"})");
    endless.Save();
    EXPECT_EQ(Player::FromSlot(3).day(), 1800);
    EXPECT_EQ(Player::FromSlot(3, true).day(), 1801);
}

// Numbers may have spaces around them but must be whole: 12.5 gives 0, not 12. A bare 1 does not
// pass for true, while the letter case of a flag is ignored, as "true" and "FALSE" show. A value
// of the wrong type behaves as if it were missing, which for the name means the default name.
TEST_F(PlayerTest, StringAndBareFormsReadTheSame) {
    struct Case {
        const char* json;
        const char* property;
        const char* expected;
    } cases[] = {
        {R"({"day": "12"})", "day", "12"},
        {R"({"day": 12})", "day", "12"},
        {R"({"day": " 12 "})", "day", "12"},
        {R"({"endless": "True"})", "endless", "True"},
        {R"({"endless": true})", "endless", "True"},
        {R"({"endless": "true"})", "endless", "True"},
        {R"({"isNPC": "FALSE"})", "isNPC", "False"},
        {R"({"cash": -500})", "cash", "-500"},
        // Wrong types read as defaults.
        {R"({"day": {"x": "1"}})", "day", "0"},
        {R"({"day": [1]})", "day", "0"},
        {R"({"day": 12.5})", "day", "0"},
        {R"({"endless": 1})", "endless", "False"},
        {R"({"name": {"a": "b"}})", "name", "陽光毒男"},
    };
    for (const auto& c : cases) {
        Player player = PlayerFrom(c.json);
        EXPECT_EQ(PropertyValueText(player.Item(c.property)), c.expected) << c.json;
    }
}

TEST_F(PlayerTest, WrongShapesNeverCrashReadsOrWrites) {
    Player player = PlayerFrom(R"({"styles": "abc", "spells": [1, 2], "equipments": {"e": "5"},
                                   "challenges": "x", "incidents": [{"id": "i01", "count": "1"}]})");
    EXPECT_TRUE(player.styles().empty());
    EXPECT_TRUE(player.spells().empty());
    // A container of a usable kind is not enough: equipments is an object, but its one member is
    // plain text and not an entry, so the count is 0.
    EXPECT_EQ(player.GetEquipmentCount(), 0);
    EXPECT_EQ(player.GetChallengeCount(), 0);
    EXPECT_EQ(player.GetIncidentCount(), 1);  // an array of entries still counts
    Tamarind::Data::Style style(GameController::styles->collection[0].jsonNode);
    player.SetStyleSelected(style);  // through a text leaf: dropped
    player.SetStyleStrike(style);
    EXPECT_EQ(player.Get<std::string>("styles"), "abc");
}

TEST_F(PlayerTest, UnreadableSlotsGiveNoRecordAndKeepTheirText) {
    struct Case {
        const char* stored;  // nullptr: key absent
        bool readable;
        const char* logged;  // expected error log part, or nullptr for none
    } cases[] = {
        {nullptr, false, nullptr},
        {"", false, nullptr},
        {"{\"day\": \"5\"", false, "Failed to create Player object. "},
        {"[ \"5\" ]", false, "not a JSON object (key = save_004)"},
        {"\"text\"", false, "not a JSON object (key = save_004)"},
        {"{\"day\": \"5\"}", true, nullptr},
    };
    for (const auto& c : cases) {
        // Store and log are shared by all passes, so both are emptied first; a leftover error line
        // would satisfy or spoil the checks below.
        prefs->DeleteAll();
        engine::Log::ClearRecent();
        if (c.stored) prefs->SetString("save_004", c.stored);
        Player player = Player::FromSlot(4);
        EXPECT_EQ(player.HasNode(), c.readable) << (c.stored ? c.stored : "(absent)");
        // A slot is taken when its key exists, readable or not, so a damaged save does not make
        // the slot look free.
        EXPECT_EQ(Player::SlotTaken(4), c.stored != nullptr);
        if (c.logged) {
            EXPECT_TRUE(Logged(engine::Log::Level::Error, c.logged)) << c.stored;
            EXPECT_TRUE(Logged(engine::Log::Level::Error, "save_004")) << c.stored;
        } else {
            for (const auto& line : engine::Log::Recent()) EXPECT_NE(line.level, engine::Log::Level::Error);
        }
        // Without a record, reads give defaults, and both the writer and Save have no effect. That
        // keeps a damaged text in the store as it was, instead of replacing it by a record that
        // holds nothing but day 9.
        if (!c.readable) {
            EXPECT_EQ(player.day(), 0);
            player.SetDay(9);
            player.Save();
            EXPECT_EQ(prefs->HasKey("save_004"), c.stored != nullptr);
            if (c.stored) {
                EXPECT_EQ(prefs->GetString("save_004"), c.stored);
            }
            EXPECT_FALSE(prefs->HasKey("save_000"));
        }
    }
}

TEST_F(PlayerTest, EmptyRecordsAreNeverStored) {
    // Slot 0 is filled first because a record without a saveIndex would be saved there, so storing
    // an empty one would overwrite exactly this text.
    prefs->SetString("save_000", R"({"day": "30"})");
    for (const char* json : {"{}", "[]", "\"\""}) {
        Player player = PlayerFrom(json);
        player.Save();
        EXPECT_EQ(prefs->GetString("save_000"), R"({"day": "30"})") << json;
    }
    Player none;
    none.Save();
    EXPECT_EQ(prefs->GetString("save_000"), R"({"day": "30"})");
}

// The borders matter most: exposure 99 still has the lowest title and 100 has the next, while a
// negative exposure matches none. A title in the record wins over the derived one, and a sprite in
// the record wins over the default, which is 1101 for an NPC and 1000 otherwise.
TEST_F(PlayerTest, IdentityDefaults) {
    struct Case {
        const char* json;
        const char* name;
        const char* sprite;
        const char* title;
    } cases[] = {
        {R"({})", "陽光毒男", "1000", "無名小卒"},
        {R"({"name": "", "isNPC": "True"})", "陽光毒男", "1101", "無名小卒"},
        {R"({"name": "阿明", "sprite": "1203", "isNPC": "True"})", "阿明", "1203", "無名小卒"},
        {R"({"exposure": "99"})", "陽光毒男", "1000", "無名小卒"},
        {R"({"exposure": "100"})", "陽光毒男", "1000", "小有名氣"},
        {R"({"exposure": "1000"})", "陽光毒男", "1000", "名人"},
        {R"({"exposure": "300", "title": "大俠"})", "陽光毒男", "1000", "大俠"},
        {R"({"exposure": "-1"})", "陽光毒男", "1000", ""},
    };
    for (const auto& c : cases) {
        Player player = PlayerFrom(c.json);
        EXPECT_EQ(player.name(), c.name) << c.json;
        EXPECT_EQ(player.sprite(), c.sprite) << c.json;
        EXPECT_EQ(player.title(), c.title) << c.json;
    }
    EXPECT_EQ(PlayerFrom("{}").description(),
              "自小夢想成為英雄人物，認真讀書但未如理想，初踏社會屢受挫折深感何謂現實，自覺平凡而心灰意冷的小"
              "毒男。");
    // With the collection gone, the title getter must cope with a null pointer and answer with no
    // title. The next SetUp loads the collection again.
    GameController::titles.reset();
    EXPECT_EQ(PlayerFrom(R"({"exposure": "300"})").title(), "");
}

TEST_F(PlayerTest, NewGamesCopyTheCharacterAndLeaveTheContentAlone) {
    const Character& character = GameController::characters->collection.at(0);
    const std::string before = character.ToString();

    Player first = Player::FromCharacter(character, 2);
    first.maxDay = 1800;
    first.SetCash(10);
    first.SetStrength(30);
    // The nested write matters: a copy of the top level alone would pass for cash and strength but
    // share the styles, and the second player would then start with level 5.
    first.Set("styles.s01.level", 5);
    first.Save();

    Player second = Player::FromCharacter(character, 3);
    EXPECT_EQ(second.cash(), 3000);
    EXPECT_EQ(second.strength(), 12);
    EXPECT_EQ(second.body(), 8);
    ASSERT_EQ(second.styles().size(), 1u);
    EXPECT_EQ(second.styles()[0].level, 1);
    EXPECT_EQ(second.saveIndex(), 3);
    EXPECT_EQ(character.ToString(), before);
    EXPECT_EQ(Player::FromSlot(2).cash(), 10);
}

TEST_F(PlayerTest, OpponentsComeFromTheNpcDataset) {
    const Player* opponent = GameController::npcs->GetNpcById("42");
    ASSERT_NE(opponent, nullptr);
    EXPECT_EQ(opponent->name(), "古惑仔");
    EXPECT_EQ(opponent->ai(), 2);
    EXPECT_TRUE(opponent->isNPC());
    EXPECT_EQ(opponent->sprite(), "1101");
    EXPECT_EQ(GameController::npcs->GetNpcById("43")->sprite(), "1203");
    EXPECT_EQ(GameController::npcs->GetNpcById("44"), nullptr);
}
