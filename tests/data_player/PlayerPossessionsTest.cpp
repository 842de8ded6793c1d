// Owned styles and spells, the battle selections, equipment and the counts.
#include "PlayerTestSupport.h"

using namespace PlayerTests;
using Tamarind::Data::Spell;
using Tamarind::Data::Style;

namespace {

// The entries differ on purpose from a tidy record: s77 has an id the content does not know,
// "noid" has none, s02 carries its flag as "True", s03 lacks a strike flag, and p02 stands before
// p01 so that the order of the record shows in the lists.
const char* kFighter = R"({
  "styles": {
    "s01": {"id": "s01", "level": "2", "selected": "true", "strike": "true"},
    "s77": {"id": "s77", "level": "9", "selected": "true", "strike": "true"},
    "s02": {"id": "s02", "level": "1", "selected": "false", "strike": "True"},
    "s03": {"id": "s03", "level": "4", "selected": "true"},
    "noid": {"level": "3", "selected": "true"}
  },
  "spells": {
    "p02": {"id": "p02", "level": "2"},
    "p01": {"id": "p01", "level": "3", "selected": "true"}
  }
})";

// Takes lists of styles and of spells alike. The word template is required before Get because the
// type of t depends on the argument.
std::vector<std::string> Ids(const auto& techniques) {
    std::vector<std::string> ids;
    for (const auto& t : techniques) ids.push_back(t.template Get<std::string>("id"));
    return ids;
}

// Builds a style straight from the content, without this player's level or flags, as the setters
// find the entry by id. The id must exist in the content, because the result of GetById is used at
// once.
Style ContentStyle(const char* id) {
    return Style(GameController::styles->GetById(id)->jsonNode);
}
Spell ContentSpell(const char* id) {
    return Spell(GameController::spells->GetById(id)->jsonNode);
}

}  // namespace

TEST_F(PlayerTest, StyleAndSpellListsAreFreshViewsOfKnownIds) {
    Player player = PlayerFrom(kFighter);
    const auto styles = player.styles();
    // Record order is kept, and both s77 and "noid" drop out. A failed ASSERT ends the test before
    // styles[0] is touched.
    ASSERT_EQ(Ids(styles), (std::vector<std::string>{"s01", "s02", "s03"}));
    EXPECT_EQ(styles[0].jsonNode, GameController::styles->GetById("s01")->jsonNode);  // a view, not a copy
    EXPECT_EQ(styles[0].Get<std::string>("name"), "羅漢拳");
    struct Expected {
        int level;
        bool selected, strike;
    } expected[] = {{2, true, true}, {1, false, true}, {4, true, false}};
    for (size_t i = 0; i < styles.size(); ++i) {
        // Level and flags come from the player's entry while the name comes from the content node.
        // A missing strike flag reads false and "True" counts as true.
        EXPECT_EQ(styles[i].level, expected[i].level) << i;
        EXPECT_EQ(styles[i].selected, expected[i].selected) << i;
        EXPECT_EQ(styles[i].strike, expected[i].strike) << i;
    }
    // The unknown entry stays in the record with its flags.
    EXPECT_EQ(player.Get<std::string>("styles.s77.strike"), "true");

    const auto spells = player.spells();
    ASSERT_EQ(Ids(spells), (std::vector<std::string>{"p02", "p01"}));
    EXPECT_EQ(spells[1].level, 3);
    EXPECT_TRUE(spells[1].selected);
    EXPECT_EQ(player.spellsLevelTotal(), 5);

    // Changing a returned view changes neither the record nor the next list.
    auto again = player.styles();
    // level is a member of the returned object, so the change stays in this list. GetStyleLevel
    // goes by the id and reads the record, which is why it still answers 2 for a style that says
    // 10.
    again[0].level = 10;
    EXPECT_EQ(player.styles()[0].level, 2);
    EXPECT_EQ(player.GetStyleLevel(again[0]), 2);

    GameController::styles.reset();
    EXPECT_TRUE(player.styles().empty());
}

TEST_F(PlayerTest, StrikeSelectionKeepsOneFlagMoving) {
    Player player = PlayerFrom(kFighter);
    // Fills strike and selectedStyles from the record. SetStyleStrike relies on it, since the flag
    // it clears is the one of the style currently held in strike.
    player.ResetSelectedStyles();
    ASSERT_TRUE(player.strike);
    EXPECT_EQ(player.strike->Get<std::string>("id"), "s01");  // the first of two flagged
    EXPECT_EQ(Ids(player.selectedStyles), (std::vector<std::string>{"s01", "s03"}));

    player.SetStyleStrike(ContentStyle("s03"));
    EXPECT_EQ(player.Get<std::string>("styles.s01.strike"), "false");
    EXPECT_EQ(player.Get<std::string>("styles.s02.strike"), "True");  // only the current one is cleared
    EXPECT_EQ(player.Get<std::string>("styles.s03.strike"), "true");
    EXPECT_EQ(player.strike->Get<std::string>("id"), "s03");
    EXPECT_TRUE(player.GetStyleIsStrike(ContentStyle("s03")));

    // Edits the record behind the cached selection, which is unaffected until ResetSelectedStyles
    // runs again.
    player.Set("styles.s03.selected", "false");
    player.SetStyleSelected(ContentStyle("s02"));
    EXPECT_EQ(player.Get<std::string>("styles.s02.selected"), "true");
    EXPECT_TRUE(player.GetStyleSelected(ContentStyle("s02")));
    player.ResetSelectedStyles();
    EXPECT_EQ(Ids(player.selectedStyles), (std::vector<std::string>{"s01", "s02"}));
    // After the rebuild s02 takes over from s03: its "True" was never cleared, it comes earlier in
    // the record, and s03 is no longer selected.
    EXPECT_EQ(player.strike->Get<std::string>("id"), "s02");

    Player none = PlayerFrom(R"({"styles": {"s01": {"id": "s01", "level": "1"}}})");
    none.ResetSelectedStyles();
    EXPECT_FALSE(none.strike);
    EXPECT_TRUE(none.selectedStyles.empty());
}

TEST_F(PlayerTest, SpellSelectionKeepsOneFlag) {
    Player player = PlayerFrom(R"({"spells": {"p01": {"id": "p01", "level": "1"},
                                               "p02": {"id": "p02", "level": "1"}}})");
    player.ResetSelectedSpell();
    EXPECT_FALSE(player.selectedSpell);
    // Taken before the write, so the comparison covers the whole record: cutting the three closing
    // braces and adding the flag to p02, the last entry, must give the exact new text.
    const std::string before = player.ToString();
    player.SetSpellSelected(ContentSpell("p02"));
    // Only the new flag is written when nothing was selected.
    EXPECT_EQ(player.ToString(), before.substr(0, before.size() - 3) + R"(, "selected":"true"}}})");
    EXPECT_TRUE(player.GetSpellIsSelected(ContentSpell("p02")));

    // Now p02 is held in selectedSpell, so its flag turns "false" before p01 becomes the one
    // selected.
    player.SetSpellSelected(ContentSpell("p01"));
    EXPECT_EQ(player.Get<std::string>("spells.p02.selected"), "false");
    EXPECT_EQ(player.Get<std::string>("spells.p01.selected"), "true");
    EXPECT_EQ(player.selectedSpell->Get<std::string>("id"), "p01");
    EXPECT_EQ(player.GetSpellLevel(ContentSpell("p01")), 1);

    // A second player on the same node starts without a selection of its own and has to find p01
    // from the stored flags.
    Player reloaded(player.jsonNode);
    reloaded.ResetSelectedSpell();
    EXPECT_EQ(reloaded.selectedSpell->Get<std::string>("id"), "p01");
}

TEST_F(PlayerTest, EquipmentAndContentCounts) {
    Player player = PlayerFrom(R"({
      "equipments": {"e01": {"level": "2"}, "e02": {"level": "3", "ignoreCapacity": "True"},
                     "e03": {"level": "1", "ignoreCapacity": "false"}},
      "books": {"b01": {"level": "4"}, "b02": {"level": "1"}},
      "challenges": {"c01": {"level": "1"}, "c02": {"level": "0"}},
      "incidents": {"i01": {"id": "i01", "count": "2"}, "i02": {"id": "i02", "count": "1"},
                    "i03": {"id": "i03", "count": "0"}, "i99": {"id": "i99", "count": "5"}},
      "stories": {"t01": {"id": "t01", "pool": "d01", "count": "1"},
                  "t02": {"id": "t02", "pool": "d02", "count": "3"},
                  "t03": {"id": "t03", "pool": "d01", "count": "1"}}
    })");
    EXPECT_EQ(player.equipmentAmount(), 3);
    // Equipment and books add up levels: 2 + 3 + 1 = 6, with the piece that ignores capacity
    // included, and 4 + 1 = 5.
    EXPECT_EQ(player.GetEquipmentCount(), 6);
    EXPECT_EQ(player.GetBookCount(), 5);
    // Challenges count entries whatever their level, so c02 at level 0 is included.
    EXPECT_EQ(player.GetChallengeCount(), 2);
    EXPECT_EQ(player.GetIncidentCount(), 1);
    // Not a sum of the stored "count" values, which come to 5 here. Naming a pool narrows the
    // result to that pool, and a pool without stories gives 0.
    EXPECT_EQ(player.GetStoryCount(), 2);
    EXPECT_EQ(player.GetStoryCount("d01"), 1);
    EXPECT_EQ(player.GetStoryCount("d03"), 0);

    // A record without these sections counts as empty, not as a failure.
    Player empty = PlayerFrom("{}");
    EXPECT_EQ(empty.equipmentAmount(), 0);
    EXPECT_EQ(empty.GetChallengeCount(), 0);
}
