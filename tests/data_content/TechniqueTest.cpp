// Styles and spells: level-dependent costs and description texts.
#include <gtest/gtest.h>

#include "data_rules/RuleTestSupport.h"
#include "game/Data/Spell.h"
#include "game/Data/Style.h"

namespace ruletest {
namespace {

using TechniqueTest = ContentTest;

// Both costs follow one rule: the base plus growth percent of the base for each level above 1, cut
// to a whole number and never below 0. At level 3, 100 with 50 gives 100 + 2 × 50 = 200. At level
// -3 it is 100 - 4 × 50 = -100, which becomes 0, while the mana is 20 - 4 × 2 = 12.
TEST_F(TechniqueTest, ExperienceAndManaByLevel) {
    struct Case {
        const char* style;
        int level;
        int experience, mana;
    } cases[] = {
        {R"({"experienceBase":"100","experienceGrowth":"50","manaBase":"20","manaGrowth":"10"})", 1, 100, 20},
        {R"({"experienceBase":"100","experienceGrowth":"50","manaBase":"20","manaGrowth":"10"})", 3, 200, 24},
        // Below level 1 the growth share is taken off, floored at 0.
        {R"({"experienceBase":"100","experienceGrowth":"50","manaBase":"20","manaGrowth":"10"})", 0, 50, 18},
        {R"({"experienceBase":"100","experienceGrowth":"50","manaBase":"20","manaGrowth":"10"})", -3, 0, 12},
        {R"({"experienceBase":"100","experienceGrowth":"150","manaBase":"20","manaGrowth":"200"})", 0, 0, 0},
        // Fractional growth, truncated toward zero: 12.5 % of 30 is 3.75 per level.
        {R"({"experienceBase":"30","experienceGrowth":"12.5","manaBase":"30","manaGrowth":"12.5"})", 2, 33,
         33},
        // A style without "manaBase" costs no mana at any level.
        {R"({"experienceBase":"10"})", 7, 10, 0},
    };
    for (const auto& c : cases) {
        Style style(Json(c.style));
        EXPECT_EQ(style.GetExperienceRequired(c.level), c.experience) << c.style << " at " << c.level;
        EXPECT_EQ(style.GetManaRequired(c.level), c.mana) << c.style << " at " << c.level;
        // The forms without an argument use the record's own level, which has to be set first
        // because a new style starts at level 1.
        style.level = c.level;
        EXPECT_EQ(style.GetExperienceRequired(), c.experience);
        EXPECT_EQ(style.GetManaRequired(), c.mana);
        // A spell read from the same JSON must ask for the same experience as the style.
        Spell spell(Json(c.style));
        EXPECT_EQ(spell.GetExperienceRequired(c.level), c.experience) << c.style << " at " << c.level;
    }
}

// Each letter's value is its base plus its growth for every level above 1, so 0.15 and 0.05 give
// 0.25 at level 3. "$x%" prints it times 100 with at most two decimals, while a bare "$x" prints
// the number itself. "$x%" has to be recognised before "$x", or "$x%" with 0.5 would come out as
// "0.5%" instead of "50%".
TEST_F(TechniqueTest, FunctionTexts) {
    struct Case {
        const char* technique;
        int level;
        const char* text;
    } cases[] = {
        {R"({"function":"$x% / $x","xBase":"0.5","xGrowth":"0"})", 1, "50% / 0.5"},
        {R"({"function":"$x% / $x","xBase":"0.15","xGrowth":"0.05"})", 3, "25% / 0.25"},
        // 0.05 × 2 + 0.25 is 0.35000002 in floats.
        {R"({"function":"$x% / $x","xBase":"0.25","xGrowth":"0.05"})", 3, "35% / 0.35"},
        {R"({"function":"$x% / $x","xBase":"0.123456","xGrowth":"0"})", 1, "12.35% / 0.123456"},
        {R"({"function":"$x","xBase":"1234.5678","xGrowth":"0"})", 1, "1234.568"},
        {R"({"function":"$x$x%$x","xBase":"0.5"})", 1, "0.550%0.5"},
        // Level 0 and below use the base.
        {R"({"function":"$x","xBase":"2","xGrowth":"1"})", 0, "2"},
        {R"({"function":"$x, $y, $z","xBase":"1","yBase":"3","yGrowth":"0.5","zBase":"0.001"})", 5,
         "1, 5, 0.001"},
        // A letter whose base is 0, negative or missing keeps its placeholders.
        {R"({"function":"$x% $y $z","xBase":"0","yBase":"-1"})", 2, "$x% $y $z"},
        {R"({"xBase":"1"})", 1, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Style(Json(c.technique)).GetFunctionText(c.level), c.text)
            << c.technique << " at " << c.level;
        // Styles and spells share the text rules, so every row is run through both types.
        EXPECT_EQ(Spell(Json(c.technique)).GetFunctionText(c.level), c.text)
            << c.technique << " at " << c.level;
    }
    // At level 3 the value is 0.15 + 2 × 0.05 = 0.25, shown once as a percentage and once as a
    // plain number. "$z" has no usable base in this record and stays as it is written.
    EXPECT_EQ(GameController::styles->GetStyleById("s01")->GetFunctionText(3),
              "造成25%傷害（0.25倍），持續2回合，$z");
}

TEST_F(TechniqueTest, FunctionRecords) {
    const auto functions = GameController::styles->GetStyleById("s01")->functions();
    ASSERT_EQ(functions.size(), 1u);
    // Exact comparison works because the literals are floats too; the double 0.15 is a different
    // number from the float nearest to it.
    EXPECT_EQ(functions[0].base_rate(), 0.15f);
    EXPECT_EQ(functions[0].growth(), 0.05f);
    EXPECT_TRUE(GameController::spells->GetSpellById("sp01")->functions().empty());
    // A fighter's copy starts at level 1, unselected, without a pattern.
    const Style fresh(GameController::styles->GetStyleById("s02")->jsonNode);
    EXPECT_EQ(fresh.level, 1);
    EXPECT_FALSE(fresh.selected || fresh.strike);
    EXPECT_TRUE(fresh.pattern.empty());
}

}  // namespace
}  // namespace ruletest
