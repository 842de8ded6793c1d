// The day cycle on a preference file that other connections also use: a
// start-of-day save the store refuses, and energy changed from outside.
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

#include "day_cycle/DayTestSupport.h"
#include "engine/json/JsonParser.h"
#include "engine/log/Log.h"
#include "game/Data/SaveHistory.h"
#include "support/OtherConnection.h"

namespace daytest {
namespace {

namespace fs = std::filesystem;
using Tamarind::Data::SaveHistory;

class StoreFileDayTest : public DayTest {
protected:
    void SetUp() override {
        DayTest::SetUp();
        engine::Log::SetEcho(false);
        file = fs::temp_directory_path() / ("tamarind-dayfile-" + std::to_string(getpid()) + "-" +
                                            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        RemoveFile();
        engine::PreferenceStore::SetCurrent(std::make_shared<engine::PreferenceStore>(file));
    }
    void TearDown() override {
        DayTest::TearDown();
        RemoveFile();
    }
    void RemoveFile() {
        for (const char* suffix : {"", "-wal", "-shm"}) fs::remove(file.string() + suffix);
    }

    // Runs SQL on the file through a connection of its own, as another program would.
    void RunSql(const char* sql) { tamarind_test::RunSqlOn(file, sql); }

    // The day of what a restart would find under `key` (0 when nothing loads).
    int StoredDay(const std::string& key) {
        engine::PreferenceStore reader(file);
        const auto node = engine::json::Parse(reader.GetString(key));
        return node ? Player(node).day() : 0;
    }

    void PlayOfficeDay() {
        controller->OfficeSocial();
        WaitFor(Waiting::Action);
    }

    fs::path file;
};

TEST_F(StoreFileDayTest, AStartOfDaySaveTheStoreRefusesKeepsThePreviousSaveAndItsHistory) {
    const std::string key = Player::SlotKey(1);
    StartCareer(6, [](Player& p) { p.SetWorkExistence(0); });  // Monday to Thursday at the office
    WaitFor(Waiting::Action);
    PlayOfficeDay();
    ASSERT_EQ(StoredDay(key), 7);
    ASSERT_EQ(StoredDay(SaveHistory::Key(1, false, 1)), 6);

    RunSql(
        "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'save_001' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END; "
        "CREATE TRIGGER refuseUpdate BEFORE UPDATE ON prefs WHEN NEW.key = 'save_001' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    engine::Log::ClearRecent();
    PlayOfficeDay();
    EXPECT_EQ(player->day(), 8) << "the day goes on";
    EXPECT_EQ(StoredDay(key), 7);
    EXPECT_EQ(StoredDay(SaveHistory::Key(1, false, 1)), 6) << "the history moves only with its save";
    bool logged = false;
    for (const auto& line : engine::Log::Recent())
        logged = logged || line.text.find("Could not save to PlayerPrefs Key: save_001") != std::string::npos;
    EXPECT_TRUE(logged);

    RunSql("DROP TRIGGER refuse; DROP TRIGGER refuseUpdate");
    PlayOfficeDay();
    EXPECT_EQ(StoredDay(key), 9);
    EXPECT_EQ(StoredDay(SaveHistory::Key(1, false, 1)), 7);
    EXPECT_EQ(StoredDay(SaveHistory::Key(1, false, 2)), 6);
}

// Energy is the device's preference: a change committed by another program
// counts from the next action on.
TEST_F(StoreFileDayTest, EnergyChangedByAnotherConnectionCountsForTheNextAction) {
    StartCareer(6, [](Player& p) { p.SetWorkExistence(0); });
    WaitFor(Waiting::Action);
    engine::PreferenceStore other(file);
    other.SetInt("energy", 5);
    other.Flush();

    controller->OfficeSocial();
    WaitFor(Waiting::Action);
    EXPECT_TRUE(WasShown("insufficientEnergy"));
    EXPECT_EQ(player->day(), 6);

    other.SetInt("energy", 60);
    other.Flush();
    PlayOfficeDay();
    EXPECT_EQ(player->day(), 7);
    EXPECT_EQ(other.GetInt("energy"), 50) << "the action's cost is committed for every reader";
}

}  // namespace
}  // namespace daytest
