// Player: owned styles and spells with their battle selections, equipment,
// and the counts of levelled content and incidents met.
#include <string>

#include "game/Data/Incident.h"
#include "game/Data/Player.h"
#include "game/Data/PlayerContent.h"

namespace Tamarind::Data {

namespace {
// Selection flags are written in lower case, unlike other stored bools.
constexpr const char* kTrue = "true";
constexpr const char* kFalse = "false";

// Builds the dotted path of one style's entry in the record: id "a" and member "level" give
// "styles.a.level". Readers and writers must both use it to meet at the same entry.
std::string StyleKey(const Style& style, const char* member) {
    return "styles." + style.id() + "." + member;
}
std::string SpellKey(const Spell& spell, const char* member) {
    return "spells." + spell.id() + "." + member;
}
}  // namespace

// ---- styles and spells ----

std::vector<Style> Player::styles() const {
    return PlayerContent::StylesOf(*this);
}
std::vector<Spell> Player::spells() const {
    return PlayerContent::SpellsOf(*this);
}

int Player::spellsLevelTotal() const {
    int64_t total = 0;
    // Added up in 64 bits and limited once at the end, since manaMax() multiplies the result
    // further.
    for (const Spell& spell : spells()) total += spell.level;
    return Saturate(total);
}

int Player::GetStyleLevel(const Style& style) const {
    return Get<int>(StyleKey(style, "level"));
}
bool Player::GetStyleIsStrike(const Style& style) const {
    return Get<bool>(StyleKey(style, "strike"));
}
bool Player::GetStyleSelected(const Style& style) const {
    return Get<bool>(StyleKey(style, "selected"));
}

void Player::SetStyleSelected(const Style& style) {
    // Clears no other style, as several may be selected at once. `selectedStyles` is left as it
    // was until ResetSelectedStyles() rebuilds it.
    Set(StyleKey(style, "selected"), kTrue);
}

void Player::SetStyleStrike(const Style& style) {
    // Only one style may be the strike. The old flag is found through `strike`, so
    // ResetSelectedStyles() must have loaded it beforehand. Clearing comes first: choosing the
    // same style again must end as "true".
    if (strike) Set(StyleKey(*strike, "strike"), kFalse);
    Set(StyleKey(style, "strike"), kTrue);
    strike = style;
    // `strike` is a copy of the argument, whose own flag may date from before the write.
    strike->strike = true;
}

void Player::ResetSelectedStyles() {
    selectedStyles.clear();
    strike.reset();
    for (Style& style : styles()) {
        // Copied before the next line can move the style away; swapping the two would copy a
        // moved-from object. If several styles carry the flag, the first one wins.
        if (style.strike && !strike) strike = style;
        if (style.selected) selectedStyles.push_back(std::move(style));
    }
}

int Player::GetSpellLevel(const Spell& spell) const {
    return Get<int>(SpellKey(spell, "level"));
}
bool Player::GetSpellIsSelected(const Spell& spell) const {
    return Get<bool>(SpellKey(spell, "selected"));
}

void Player::SetSpellSelected(const Spell& spell) {
    // Same order as for the strike: clear the remembered spell, then set the new one, so selecting
    // it again keeps it selected.
    if (selectedSpell) Set(SpellKey(*selectedSpell, "selected"), kFalse);
    Set(SpellKey(spell, "selected"), kTrue);
    selectedSpell = spell;
    selectedSpell->selected = true;
}

void Player::ResetSelectedSpell() {
    selectedSpell.reset();
    for (Spell& spell : spells())
        if (spell.selected) {
            selectedSpell = std::move(spell);
            return;
        }
}

// ---- equipment and counts ----

int Player::equipmentCapacity() const {
    return ReadInt("equipmentCapacity");
}
void Player::SetEquipmentCapacity(int value) {
    WriteInt("equipmentCapacity", value);
}

int64_t Player::SumOfLevels(const std::string& key, bool onlyCapacityBound) const {
    int64_t total = 0;
    for (const Model& entry : GetCollection(key)) {
        // Levels 2, 3 and 1, the last ignoring capacity, make an equipmentAmount() of 5 but a
        // GetEquipmentCount() of 6.
        if (onlyCapacityBound && entry.Get<bool>("ignoreCapacity")) continue;
        total += entry.Get<int>("level");
    }
    return total;
}

int Player::equipmentAmount() const {
    return Saturate(SumOfLevels("equipments", true));
}
int Player::GetEquipmentCount() const {
    return Saturate(SumOfLevels("equipments", false));
}
int Player::GetBookCount() const {
    return Saturate(SumOfLevels("books", false));
}

int Player::GetChallengeCount() const {
    // Counts entries; levels play no part, unlike the equipment and book counts.
    return static_cast<int>(GetCollection("challenges").size());
}

int Player::CountMet(const std::string& key, bool stories, const std::string& pool) const {
    int count = 0;
    for (const Model& entry : GetCollection(key)) {
        if (entry.Get<int>("count") <= 0) continue;
        // An empty pool accepts every entry, which is how GetIncidentCount() counts them all.
        if (!pool.empty() && entry.Get<std::string>("pool") != pool) continue;
        const std::string id = entry.Get<std::string>("id");
        if (id.empty()) continue;
        const Incident* incident = stories ? PlayerContent::StoryById(id) : PlayerContent::IncidentById(id);
        // An id that the content does not know is left out, so the count stays 0 until the
        // collection is loaded.
        if (incident && incident->isForExplore()) ++count;
    }
    return count;
}

int Player::GetIncidentCount() const {
    return CountMet("incidents", false, std::string());
}
int Player::GetStoryCount(const std::string& districtId) const {
    return CountMet("stories", true, districtId);
}

}  // namespace Tamarind::Data
