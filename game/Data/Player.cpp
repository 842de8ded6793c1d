// Player: creation, save slots, the save itself, identity and the notice rule.
// The attributes live in PlayerLife.cpp, PlayerCombat.cpp and
// PlayerPossessions.cpp, the property table in PlayerProperties.cpp.
#include "game/Data/Player.h"

#include <algorithm>
#include <charconv>
#include <limits>

#include "engine/json/JsonParser.h"
#include "engine/log/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/text/Format.h"
#include "game/Data/PlayerBounds.h"
#include "game/Data/PlayerContent.h"
#include "game/Data/PlayerHooks.h"
#include "game/Data/SaveHistory.h"
#include "game/Data/Title.h"

namespace Tamarind::Data {

namespace {
constexpr const char* kDefaultName = "陽光毒男";
constexpr const char* kDefaultDescription =
    "自小夢想成為英雄人物，認真讀書但未如理想，初踏社會屢受挫折深感何謂現實，自覺平凡而心灰意冷的小毒男。";
constexpr const char* kNpcSprite = "1101";
constexpr const char* kPlayerSprite = "1000";
}  // namespace

// ---- creation and save slots ----

std::string Player::SlotKey(int saveIndex, bool endless) {
    return "save_" + engine::text::ZeroPadded(saveIndex, 3) + (endless ? "_endless" : "");
}

bool Player::SlotTaken(int saveIndex, bool endless) {
    return engine::PreferenceStore::Current().HasKey(SlotKey(saveIndex, endless));
}

Player Player::FromSlot(int saveIndex, bool endless) {
    const std::string key = SlotKey(saveIndex, endless);
    const std::string text = engine::PreferenceStore::Current().GetString(key);
    if (text.empty()) return Player();

    engine::json::ParseError error;
    NodePtr node = engine::json::Parse(text, &error);
    if (!node) {
        engine::Log::Error("Failed to create Player object. {} (key = {})", error.ToString(), key);
        return Player();
    }
    if (!node->IsObject()) {
        engine::Log::Error("Failed to create Player object. The save is not a JSON object (key = {})", key);
        return Player();
    }
    engine::Log::Info("[Player] Loaded succesfully from PlayerPrefs Key: " + key);
    return Player(std::move(node));
}

Player Player::FromCharacter(const Character& character, int saveIndex) {
    if (!character.jsonNode) return Player();
    Player player(character.jsonNode->Clone());
    player.SetSaveIndex(saveIndex);
    return player;
}

bool Player::Save() {
    // An empty record would land in slot 0 (no saveIndex) over a real save.
    if (!jsonNode || !jsonNode->IsObject() || jsonNode->Count() == 0) return false;
    auto& prefs = engine::PreferenceStore::Current();
    SetDataVersion(prefs.GetInt("gamedata_version", 0));
    SetBundleVersion(applicationVersion);
    const std::string key = SlotKey(saveIndex(), endless());
    // A day's save is some kilobytes: serialise into one buffer kept for the process.
    static std::string text;
    text.clear();
    jsonNode->AppendTo(text);
    // The save and its history move together or not at all.
    const bool stored = prefs.WriteTogether([&] {
        SaveHistory::Push(saveIndex(), endless(), text);
        prefs.SetString(key, text);
    });
    if (!stored) {
        engine::Log::Error("[Player] Could not save to PlayerPrefs Key: {}; its previous save stays", key);
        prefs.Flush();  // the writes before it are good, and the file's lock is let go
        return false;
    }
    SaveHistory::Stored(text);
    if (!prefs.Flush()) {
        engine::Log::Error(
            "[Player] Could not commit the save to PlayerPrefs Key: {}; its previous save stays", key);
        return false;
    }
    engine::Log::Info("[Player] Saved succesfully to PlayerPrefs Key: " + key);
    return true;
}

// ---- reads ----

namespace {
// Attribute names are mostly literals: a note per name's address of where
// its member was last found (checked on use, so any text may share a note).
JsonNode::MemberHint& HintFor(std::string_view key) {
    // Some two hundred names: 1,024 notes keep two names from sharing one.
    thread_local JsonNode::MemberHint hints[1024];
    const auto address = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(key.data()));
    return hints[(address * 0x9E3779B97F4A7C15ull) >> 54];
}
}  // namespace

// Every attribute read comes here: the member lookup alone, no path walk.
int Player::ReadInt(std::string_view key) const {
    int value = 0;
    if (jsonNode) {
        const JsonNode* member = jsonNode->FindMember(key, HintFor(key));
        if (member && member->IsLeaf() && ParseIntText(member->Value(), value)) return value;
        if (!member && absentAttributesAreZero) return 0;
    }
    return Get<int>(std::string(key));
}

// Most writes of a day store the value the key holds (counters at 0, bounds
// reached): those skip making a new leaf.
// A name without dots is a member of the record itself: stored there directly,
// as the path write would, without cutting the name into steps.
void Player::WriteInt(const char* key, int value) {
    if (!jsonNode) return Set(key, value);
    char text[16];
    const auto end = std::to_chars(text, text + sizeof text, value).ptr;
    const std::string_view stored(text, static_cast<size_t>(end - text));
    auto& hint = HintFor(key);
    if (const JsonNode* member = jsonNode->FindMember(key, hint);
        member && member->IsLeaf() && member->Value() == stored) {
        RefreshLabel(key);
        return;
    }
    const std::string name(key);
    if (name.empty() || name.find('.') != std::string::npos) return Set(name, value);
    jsonNode->SetLeaf(name, stored, hint);
    RefreshLabel(name);
}

// ---- the notice rule ----

std::string Player::SignedDifference(int64_t difference) {
    return engine::text::Signed(difference);
}

int Player::Bound(int64_t value, int lo, int hi) {
    return static_cast<int>(std::max<int64_t>(lo, std::min<int64_t>(value, hi)));
}

int Player::Clamp(const PlayerBound& bound, int64_t value) const {
    switch (bound.upper) {
        case PlayerBound::Upper::MaxDay:
            return Bound(value, bound.low, maxDay);
        case PlayerBound::Upper::HighestPosition:
            return Bound(value, bound.low, PlayerContent::MaxPositionLevel());
        case PlayerBound::Upper::Fixed:
            break;
    }
    return Bound(value, bound.low, bound.high);
}

int Player::Saturate(int64_t value) {
    return Bound(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
}

void Player::Announce(const char* noticeId, int oldValue, int newValue, Wording wording) {
    if (newValue == oldValue || !Attached() || !PlayerHooks::Current().NoticesShown()) return;
    const int64_t difference = static_cast<int64_t>(newValue) - oldValue;
    PlayerHooks::Current().StartNotice(PlayerContent::NoticeById(noticeId), 1, wording(difference),
                                       difference > 0 ? 1 : -1);
}

void Player::WriteNoticed(const char* key, int oldValue, int newValue, const char* noticeId,
                          Wording wording) {
    Announce(noticeId, oldValue, newValue, wording);
    WriteInt(key, newValue);
}

// ---- identity ----

std::string Player::id() const {
    return Get<std::string>("id");
}

std::string Player::name() const {
    std::string stored = Get<std::string>("name");
    return stored.empty() ? kDefaultName : stored;
}

std::string Player::description() const {
    std::string stored = Get<std::string>("description");
    return stored.empty() ? kDefaultDescription : stored;
}

std::string Player::title() const {
    std::string stored = Get<std::string>("title");
    if (!stored.empty()) return stored;
    const Title* held = PlayerContent::TitleByExposure(exposure());
    return held ? held->name() : std::string();
}

bool Player::isNPC() const {
    return Get<bool>("isNPC");
}
int Player::ai() const {
    return ReadInt("ai");
}

std::string Player::sprite() const {
    std::string stored = Get<std::string>("sprite");
    if (!stored.empty()) return stored;
    return isNPC() ? kNpcSprite : kPlayerSprite;
}
void Player::SetSprite(const std::string& value) {
    Set("sprite", value);
}

std::string Player::socketId() const {
    return Get<std::string>("socketId");
}
void Player::SetSocketId(const std::string& value) {
    Set("socketId", value);
}
int Player::saveIndex() const {
    return ReadInt("saveIndex");
}
void Player::SetSaveIndex(int value) {
    WriteInt("saveIndex", value);
}
bool Player::endless() const {
    return Get<bool>("endless");
}
void Player::SetEndless(bool value) {
    Set("endless", value);
}
bool Player::completed() const {
    return Get<bool>("completed");
}
void Player::SetCompleted(bool value) {
    Set("completed", value);
}
std::string Player::bundleVersion() const {
    return Get<std::string>("bundleVersion");
}
void Player::SetBundleVersion(const std::string& value) {
    Set("bundleVersion", value);
}
int Player::dataVersion() const {
    return ReadInt("dataVersion");
}
void Player::SetDataVersion(int value) {
    WriteInt("dataVersion", value);
}
int Player::time() const {
    return ReadInt("time");
}
void Player::SetTime(int value) {
    WriteInt("time", value);
}
int Player::serverTime() const {
    return ReadInt("serverTime");
}
void Player::SetServerTime(int value) {
    WriteInt("serverTime", value);
}

}  // namespace Tamarind::Data
