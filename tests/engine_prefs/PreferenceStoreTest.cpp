#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/log/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/resources/Resources.h"
#include "support/OtherConnection.h"

using engine::PreferenceStore;
namespace fs = std::filesystem;

namespace {

class PreferenceStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine::Log::SetEcho(false);
        dir = fs::temp_directory_path() / ("tamarind-prefs-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir);
        fs::create_directories(dir);
        file = dir / PreferenceStore::kFileName;
    }
    void TearDown() override { fs::remove_all(dir); }

    // Runs SQL on the file through a connection of its own, as another program would.
    void RunSql(const char* sql) { tamarind_test::RunSqlOn(file, sql); }

    fs::path dir, file;
};

TEST_F(PreferenceStoreTest, KeepsTypedValuesAcrossReopening) {
    {
        PreferenceStore store(file);
        store.SetString("save_000", R"({"name":"陽光"})");
        store.SetInt("gamedata_version", 20);
        store.SetFloat("musicVol", 0.75f);
        store.SetString("gone", "x");
        store.DeleteKey("gone");
        store.Flush();
    }
    PreferenceStore store(file);
    EXPECT_EQ(store.GetString("save_000"), R"({"name":"陽光"})");
    EXPECT_EQ(store.GetInt("gamedata_version"), 20);
    EXPECT_FLOAT_EQ(store.GetFloat("musicVol"), 0.75f);
    EXPECT_FALSE(store.HasKey("gone"));
    // A read of another type answers the default.
    EXPECT_EQ(store.GetInt("save_000", -1), -1);
    EXPECT_EQ(store.GetString("gamedata_version", "none"), "none");
    store.DeleteAll();
    store.Flush();
    EXPECT_FALSE(store.HasKey("save_000"));
    EXPECT_TRUE(store.recoveredFrom().empty());
}

// A child process writes and flushes, then goes on writing without a flush
// until it is killed; what it flushed must be there, what it did not must not.
TEST_F(PreferenceStoreTest, AFlushedWriteSurvivesTheWriterBeingKilled) {
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        PreferenceStore store(file);
        for (int i = 0; i < 200; ++i)
            store.SetString("save_" + std::to_string(i), std::string(2000, 'a' + i % 26));
        store.SetInt("currentSaveIndex", 199);
        store.Flush();
        (void)!::write(ready[1], "f", 1);
        for (long i = 0;; ++i) {
            store.SetString("unflushed_" + std::to_string(i % 1000), std::string(4000, 'z'));
            if (i == 500) (void)!::write(ready[1], "u", 1);  // killed in the middle of these
        }
    }
    ::close(ready[1]);
    char signals[2] = {};
    ASSERT_EQ(::read(ready[0], &signals[0], 1), 1);
    ASSERT_EQ(::read(ready[0], &signals[1], 1), 1);
    ::close(ready[0]);
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    PreferenceStore store(file);
    EXPECT_TRUE(store.recoveredFrom().empty());
    EXPECT_EQ(store.GetInt("currentSaveIndex"), 199);
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(store.GetString("save_" + std::to_string(i)), std::string(2000, 'a' + i % 26)) << i;
    EXPECT_FALSE(store.HasKey("unflushed_0"));
}

TEST_F(PreferenceStoreTest, ACorruptFileIsMovedAsideAndAFreshStoreStarts) {
    const std::string garbage = "this is not a database, but it may be the player's only copy";
    std::ofstream(file, std::ios::binary) << garbage;
    engine::Log::ClearRecent();

    PreferenceStore store(file);

    ASSERT_FALSE(store.recoveredFrom().empty());
    EXPECT_EQ(engine::ReadFile(store.recoveredFrom()), garbage);  // kept, byte for byte
    EXPECT_NE(engine::Log::Recent().back().text.find(store.recoveredFrom()), std::string::npos);
    store.SetInt("energy", 80);
    store.Flush();
    EXPECT_EQ(PreferenceStore(file).GetInt("energy"), 80);
}

// A file holding another program's table of the same name is moved aside like a damaged one.
TEST_F(PreferenceStoreTest, AFileWithAnotherPrefsTableIsMovedAside) {
    RunSql("CREATE TABLE prefs (name TEXT, setting TEXT); INSERT INTO prefs VALUES ('theirs', 'kept')");
    PreferenceStore store(file);
    ASSERT_FALSE(store.recoveredFrom().empty());
    store.SetInt("energy", 80);
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(PreferenceStore(file).GetInt("energy"), 80);
}

// Values are kept in memory; another connection's commits must still be seen
// by the next read, and must not make this store skip a write as unchanged.
TEST_F(PreferenceStoreTest, AnotherConnectionsCommitsAreSeenByTheNextRead) {
    PreferenceStore game(file);
    PreferenceStore other(file);
    EXPECT_EQ(game.GetInt("energy", -1), -1);
    game.SetInt("energy", 50);
    game.Flush();
    EXPECT_EQ(other.GetInt("energy"), 50);

    other.SetInt("energy", 20);
    other.SetString("save_001", "{}");
    other.Flush();
    EXPECT_EQ(game.GetInt("energy"), 20);
    EXPECT_TRUE(game.HasKey("save_001"));

    // The game's own earlier value, written again after the other's change, is a change.
    game.SetInt("energy", 50);
    game.Flush();
    EXPECT_EQ(other.GetInt("energy"), 50);

    other.DeleteKey("save_001");
    other.Flush();
    EXPECT_FALSE(game.HasKey("save_001"));
    EXPECT_EQ(game.GetString("save_001", "none"), "none");
}

// Statements are prepared on their first use: whatever a reopened store does first must work,
// a group's write or a delete as much as a read. The WAL stays between runs, empty after a close.
TEST_F(PreferenceStoreTest, AReopenedStoresFirstUseWorksWhateverItIs) {
    {
        PreferenceStore store(file);
        EXPECT_TRUE(store.WriteTogether([&] {
            store.SetInt("energy", 10);
            EXPECT_TRUE(store.WriteTogether([&] { store.SetString("save_001", "day 1"); }));
        }));
        EXPECT_TRUE(store.Flush());
    }
    ASSERT_TRUE(fs::exists(file.string() + "-wal"));
    EXPECT_EQ(fs::file_size(file.string() + "-wal"), 0u);
    {
        PreferenceStore store(file);
        store.DeleteKey("save_001");
        EXPECT_TRUE(store.Flush());
    }
    {
        PreferenceStore store(file);
        EXPECT_EQ(store.GetLargeString("energy"), std::nullopt);  // an integer, not a text
        EXPECT_FALSE(store.HasKey("save_001"));
        EXPECT_EQ(store.GetInt("energy"), 10);
    }
    // Another program's connection reads what the file holds without the kept WAL.
    RunSql("UPDATE prefs SET value = '11' WHERE key = 'energy'");
    PreferenceStore store(file);
    EXPECT_EQ(store.GetInt("energy"), 11);
}

TEST_F(PreferenceStoreTest, AFailedWriteInAGroupUndoesTheWholeGroup) {
    PreferenceStore store(file);
    store.SetString("save_001", "day 5");
    store.SetString("save_001_prev1", "day 4");
    ASSERT_TRUE(store.Flush());
    // A store that refuses one key, as a full disk or a locked file would refuse a write.
    RunSql(
        "CREATE TRIGGER refuse BEFORE INSERT ON prefs WHEN NEW.key = 'save_001' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END; "
        "CREATE TRIGGER refuseUpdate BEFORE UPDATE ON prefs WHEN NEW.key = 'save_001' "
        "BEGIN SELECT RAISE(ABORT, 'refused'); END");
    engine::Log::ClearRecent();

    store.SetInt("energy", 5);  // before the group: stays
    const bool stored = store.WriteTogether([&] {
        EXPECT_TRUE(store.SetString("save_001_prev1", "day 5"));
        EXPECT_FALSE(store.SetString("save_001", "day 6"));
    });
    EXPECT_FALSE(stored);
    EXPECT_TRUE(store.Flush());
    EXPECT_NE(engine::Log::Recent().back().text.find("cannot store save_001"), std::string::npos);

    // What the store answers is what the file holds.
    auto expectBeforeTheGroup = [](const PreferenceStore& reader) {
        EXPECT_EQ(reader.GetString("save_001"), "day 5");
        EXPECT_EQ(reader.GetString("save_001_prev1"), "day 4");
        EXPECT_EQ(reader.GetInt("energy"), 5);
    };
    expectBeforeTheGroup(store);
    expectBeforeTheGroup(PreferenceStore(file));

    // A group that is the first write since the flush: undone as well, and later writes still go.
    EXPECT_FALSE(store.WriteTogether([&] {
        store.SetString("save_001_prev1", "day 5");
        store.SetString("save_001", "day 6");
    }));
    expectBeforeTheGroup(store);
    store.SetInt("energy", 6);
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(PreferenceStore(file).GetInt("energy"), 6);
    EXPECT_EQ(PreferenceStore(file).GetString("save_001_prev1"), "day 4");
    store.SetInt("energy", 5);
    EXPECT_TRUE(store.Flush());

    RunSql("DROP TRIGGER refuse; DROP TRIGGER refuseUpdate");
    EXPECT_TRUE(store.WriteTogether([&] { store.SetString("save_001", "day 6"); }));
    EXPECT_TRUE(store.Flush());
    EXPECT_EQ(PreferenceStore(file).GetString("save_001"), "day 6");
}

}  // namespace

// A large read answers what GetString answers, whatever the key holds and whoever wrote it.
TEST_F(PreferenceStoreTest, ALargeReadAnswersWhatGetStringAnswers) {
    const std::string large(600 * 1024, 'x');  // above what the store keeps in memory
    {
        PreferenceStore writer(file);
        writer.SetString("gamedata_incidents", large);
        writer.SetString("gamedata_books", "[1]");
        writer.SetInt("version", 20);
        writer.Flush();
    }
    // Stored by another program: as SQL text, and as NULL.
    RunSql("INSERT INTO prefs (key, type, value) VALUES ('as_text', 0, CAST('陽光' AS TEXT))");
    RunSql("INSERT INTO prefs (key, type, value) VALUES ('as_null', 0, NULL)");
    PreferenceStore store(file);
    store.SetString("unflushed", large + "y");  // this connection's own write, not committed
    for (const char* key :
         {"gamedata_incidents", "gamedata_books", "version", "as_text", "as_null", "unflushed", "absent"}) {
        auto text = store.GetLargeString(key, 16);
        if (!store.HasKey(key) || key == std::string("version")) {
            EXPECT_FALSE(text) << key;
            continue;
        }
        ASSERT_TRUE(text) << key;
        EXPECT_TRUE(*text == store.GetString(key)) << key;  // megabytes: not printed
        EXPECT_GE(text->capacity(), text->size() + 16) << key;
    }
    // Another connection's later commit is what the next large read answers.
    store.Flush();
    PreferenceStore other(file);
    other.SetString("gamedata_incidents", "[]");
    other.Flush();
    EXPECT_EQ(store.GetLargeString("gamedata_incidents"), "[]");
}
