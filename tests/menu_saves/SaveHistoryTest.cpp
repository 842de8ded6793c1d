/*
 * Checks the two older generations kept behind a save slot, and what SaveHistory does with them:
 * judging the current text, finding a generation that loads, restoring it and deleting the lot.
 * Saves go in through Player::Save, which does the rotation, while damage is written straight into
 * the store keys. Later expectations build on the exact sequence of saves before them, so
 * inserting or removing one shifts the generations.
 */
#include <gtest/gtest.h>

#include "engine/json/JsonParser.h"
#include "engine/log/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/Data/SaveHistory.h"

using Tamarind::Data::Player;
using Tamarind::Data::SaveHistory;

class SaveHistoryTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        engine::PreferenceStore::SetCurrent(std::make_shared<engine::PreferenceStore>());
    }
    void TearDown() override {
        engine::PreferenceStore::SetCurrent(nullptr);
        engine::Log::SetEcho(true);
    }
    engine::PreferenceStore& Prefs() { return engine::PreferenceStore::Current(); }
    // Saves slot 3 at `day` and answers the stored text.
    std::string SaveDay(int day, bool endless = false) {
        // Starting from an empty object makes the day the only thing that differs between normal
        // saves, so the same day gives the same text.
        Player player(engine::json::Parse("{}"));
        player.SetSaveIndex(3);
        if (endless) player.SetEndless(true);
        player.Set("day", day);
        player.Save();
        return Prefs().GetString(Player::SlotKey(3, endless));
    }
};

TEST_F(SaveHistoryTest, ThreeSavesInARowKeepTheTwoBefore) {
    // Declarators in one declaration are initialised from left to right, so the days are saved in
    // the order 1, 2, 3.
    const std::string first = SaveDay(1), second = SaveDay(2), third = SaveDay(3);
    EXPECT_EQ(Prefs().GetString("save_003"), third);
    EXPECT_EQ(Prefs().GetString("save_003_prev1"), second);
    EXPECT_EQ(Prefs().GetString("save_003_prev2"), first);
    SaveDay(4);
    EXPECT_EQ(Prefs().GetString("save_003_prev2"), second);  // the oldest goes
    // The endless save keeps its own history, under its own keys.
    SaveDay(1800, true);
    SaveDay(1801, true);
    // After day 4 the normal keys hold 4, 3 and 2. Two endless saves later prev1 is still day 3.
    EXPECT_EQ(Prefs().GetString("save_003_prev1"), third);
    EXPECT_TRUE(Prefs().HasKey("save_003_endless_prev1"));
}

TEST_F(SaveHistoryTest, AnUnchangedOrBrokenCurrentSaveDoesNotPushAGoodOneOut) {
    const std::string first = SaveDay(1);
    SaveDay(2);
    // If an identical text were rotated, prev1 would now hold day 2 instead of day 1.
    SaveDay(2);  // the same text again
    EXPECT_EQ(Prefs().GetString("save_003_prev1"), first);
    Prefs().SetString("save_003", "{\"day\":");
    // The broken text is overwritten, not pushed, so day 1 stays in prev1 and prev2 is never
    // created.
    SaveDay(5);
    EXPECT_EQ(Prefs().GetString("save_003_prev1"), first);
    EXPECT_FALSE(Prefs().HasKey("save_003_prev2"));
}

TEST_F(SaveHistoryTest, StatesAndTheNewestRestorableSave) {
    EXPECT_EQ(SaveHistory::StateOf(3, false), SaveHistory::State::Empty);
    SaveDay(1);
    SaveDay(2);
    EXPECT_EQ(SaveHistory::StateOf(3, false), SaveHistory::State::Good);
    // Parsing is not enough to be Good: an empty object, a list, a plain string and null all count
    // as Broken.
    for (const char* broken : {"", "{", "{}", "[]", "\"text\"", "null"}) {
        Prefs().SetString("save_003", broken);
        EXPECT_EQ(SaveHistory::StateOf(3, false), SaveHistory::State::Broken) << broken;
    }
    auto previous = SaveHistory::NewestRestorable(3, false);
    ASSERT_TRUE(previous);
    EXPECT_EQ(previous->generation, 1);
    EXPECT_EQ(previous->player.day(), 1);
    // A broken newer generation is passed over for an older one that loads.
    SaveDay(7);
    // Day 7 replaced the broken text without pushing it, so now the keys hold 8, 7 and 1. With the
    // first two damaged below, generation 2 with day 1 is what remains.
    SaveDay(8);
    Prefs().SetString("save_003", "x");
    Prefs().SetString("save_003_prev1", "not json");
    previous = SaveHistory::NewestRestorable(3, false);
    ASSERT_TRUE(previous);
    EXPECT_EQ(previous->generation, 2);
    EXPECT_EQ(previous->player.day(), 1);
}

TEST_F(SaveHistoryTest, RestoringPutsThatSaveBackAndMovesTheOlderOnesUp) {
    const std::string first = SaveDay(1), second = SaveDay(2);
    SaveDay(3);
    Prefs().SetString("save_003", "broken");
    // The keys held the broken text, day 2 and day 1. Restoring generation 1 drops the broken
    // text, moves both others up by one and leaves prev2 without a key.
    ASSERT_TRUE(SaveHistory::Restore(3, false, 1));
    EXPECT_EQ(Prefs().GetString("save_003"), second);
    EXPECT_EQ(Prefs().GetString("save_003_prev1"), first);
    EXPECT_FALSE(Prefs().HasKey("save_003_prev2"));
    EXPECT_EQ(Player::FromSlot(3).ToString(), second);

    // Nothing to restore from: nothing changes.
    Prefs().SetString("save_003", "broken");
    Prefs().DeleteKey("save_003_prev1");
    EXPECT_FALSE(SaveHistory::Restore(3, false, 1));
    // A generation number beyond the stored ones fails in the same way as a missing key.
    EXPECT_FALSE(SaveHistory::Restore(3, false, 7));
    EXPECT_EQ(Prefs().GetString("save_003"), "broken");
}

TEST_F(SaveHistoryTest, DeletingASaveRemovesItsHistoryButNotTheEndlessSave) {
    SaveDay(1);
    SaveDay(2);
    SaveDay(3);
    SaveDay(1800, true);
    SaveHistory::Delete(3, false);
    for (const char* key : {"save_003", "save_003_prev1", "save_003_prev2"})
        EXPECT_FALSE(Prefs().HasKey(key)) << key;
    // This key begins with "save_003" as well, so deletion has to go by exact key and not by
    // prefix.
    EXPECT_TRUE(Prefs().HasKey("save_003_endless"));
}
