/*
 * Exercises UpdatePlayerPrefs, which carries saves stored under older keys over to the current
 * slot keys and sets currentSaveIndex. The tests seed raw strings in a fresh in-memory store, run
 * the migration, and read the result back through the store or Player. Seeding has to come first,
 * because the static call works on whatever the current store holds at that moment.
 */
#include <gtest/gtest.h>

#include "engine/json/JsonParser.h"
#include "engine/log/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "game/Controller/MainController.h"

using Tamarind::Controller::MainController;
using Tamarind::Data::Player;

class MigrationTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        engine::PreferenceStore::SetCurrent(std::make_shared<engine::PreferenceStore>());
        // The id is part of the legacy key names: with "dev" they are "save_dev" and
        // "save_dev_00", so the seeds below depend on this value.
        MainController::deviceUniqueIdentifier = "dev";
    }
    void TearDown() override {
        engine::PreferenceStore::SetCurrent(nullptr);
        engine::Log::SetEcho(true);
    }
    engine::PreferenceStore& Prefs() { return engine::PreferenceStore::Current(); }
};

TEST_F(MigrationTest, AFreshStoreOnlyGetsCurrentSaveIndexZero) {
    MainController::UpdatePlayerPrefs();
    EXPECT_TRUE(Prefs().HasKey("currentSaveIndex"));
    EXPECT_EQ(Prefs().GetInt("currentSaveIndex", -1), 0);
    EXPECT_FALSE(Player::SlotTaken(0));
}

TEST_F(MigrationTest, LegacySlotsMoveToTheCurrentKeys) {
    // The two digits in the key decide the slot: the saveIndex of 5 inside the text gives way to
    // slot 0. Day 1800 is also just enough for the endless save to move along.
    Prefs().SetString("save_dev_00", R"({"name":"零","day":"1800","saveIndex":"5"})");
    Prefs().SetString("save_dev_00_endless", R"({"name":"零","day":"2000"})");
    Prefs().SetString("save_dev_01", R"({"name":"一","day":"1799"})");
    Prefs().SetString("save_dev_01_endless", R"({"name":"一","day":"1900"})");
    MainController::UpdatePlayerPrefs();
    // Slots 0 and 1 were filled, so the index points one past them.
    EXPECT_EQ(Prefs().GetInt("currentSaveIndex"), 2);
    const Player zero = Player::FromSlot(0);
    EXPECT_EQ(zero.name(), "零");
    EXPECT_EQ(zero.saveIndex(), 0);
    EXPECT_EQ(Player::FromSlot(0, true).day(), 2000);
    EXPECT_TRUE(Player::FromSlot(0, true).endless());
    EXPECT_EQ(Player::FromSlot(1).name(), "一");
    EXPECT_FALSE(Player::SlotTaken(1, true));    // day 1799: its endless save is not moved
    EXPECT_TRUE(Prefs().HasKey("save_dev_00"));  // legacy keys stay
}

// This key has no slot digits, so currentSaveIndex picks the target: 4 gives "save_004". Version
// 25 does not hold this move back, and unlike the slot keys the old key is removed.
TEST_F(MigrationTest, TheOldestSingleSaveMovesToTheCurrentSlotWheneverItExists) {
    Prefs().SetInt("currentSaveIndex", 4);
    Prefs().SetInt("gamedata_version", 25);
    Prefs().SetString("save_dev", R"({"name":"最舊"})");
    MainController::UpdatePlayerPrefs();
    EXPECT_FALSE(Prefs().HasKey("save_dev"));
    EXPECT_EQ(Prefs().GetString("save_004"), R"({"name":"最舊"})");
    // Over an existing save: the one it replaces stays as the previous save.
    Prefs().SetString("save_dev", R"({"name":"又一個"})");
    MainController::UpdatePlayerPrefs();
    EXPECT_EQ(Prefs().GetString("save_004"), R"({"name":"又一個"})");
    EXPECT_EQ(Prefs().GetString("save_004_prev1"), R"({"name":"最舊"})");
}

TEST_F(MigrationTest, LegacySlotsAreLeftAloneOnceTheContentVersionIsCurrent) {
    Prefs().SetInt("gamedata_version", 20);
    Prefs().SetString("save_dev_00", R"({"name":"零"})");
    MainController::UpdatePlayerPrefs();
    EXPECT_FALSE(Player::SlotTaken(0));
    // The legacy key still counts towards the index, although its save was not moved.
    EXPECT_EQ(Prefs().GetInt("currentSaveIndex"), 1);
}

TEST_F(MigrationTest, UnreadableLegacySavesAreSkipped) {
    // One text does not parse and the next parses to an object without fields. Both leave their
    // slots free, and the migration goes on to slot 2.
    Prefs().SetString("save_dev_00", "{oops");
    Prefs().SetString("save_dev_01", "{}");
    Prefs().SetString("save_dev_02", R"({"name":"二"})");
    MainController::UpdatePlayerPrefs();
    EXPECT_FALSE(Player::SlotTaken(0));
    EXPECT_FALSE(Player::SlotTaken(1));
    EXPECT_EQ(Player::FromSlot(2).name(), "二");
}
