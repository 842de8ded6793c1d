/*
 * Plays menu scripts in the built game and checks that a saved career can be continued, by a later
 * process in one test and within the same process in the other. The fixture prepares a preference
 * store with test datasets, so its test runs on known content, while the other test starts from an
 * empty directory and uses the content shipped with the game. Player records are taken from the
 * JSON lines on standard output and compared before and after continuing.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/json/JsonParser.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/resources/Resources.h"
#include "game/Controller/GameController.h"

namespace {

std::string Slurp(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// A data directory whose store holds the menu fixture's datasets as the cached content.
class MenuScriptTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps parallel test processes apart; tests within one process share the
        // path, so each begins by removing what is there.
        dir = std::filesystem::temp_directory_path() / ("tamarind_menu_script_" + std::to_string(::getpid()));
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir / "data");
        engine::PreferenceStore store(dir / "data" / engine::PreferenceStore::kFileName);
        engine::Resources content(std::string(TAMARIND_TEST_DATA) + "/menu");
        // The list comes from the controller, so a dataset added there is cached here too and then
        // needs a text in the test data as well. config is stored besides.
        auto names = Tamarind::Controller::GameController::ContentDatasets();
        names.push_back("config");
        for (const auto& name : names)
            store.SetString("gamedata_" + name, content.ReadText("Data/" + name).value());
        store.SetInt("gamedata_version", 20);
        // The game is another process and reads the store from disk, so the values must be written
        // out before it starts.
        store.Flush();
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    struct Run {
        int exitCode = -1;
        std::string out, err;
    };
    // Uses the same data directory at each call, so a save written by one run is there for the
    // next; script and output files are overwritten.
    Run Play(const std::string& script) {
        std::ofstream(dir / "script.txt") << script;
        const std::string command = std::string("'") + TAMARIND_GAME_BINARY +
                                    "' --headless --seed 3 --data-dir '" + (dir / "data").string() +
                                    "' --script '" + (dir / "script.txt").string() + "' > '" +
                                    (dir / "out.txt").string() + "' 2> '" + (dir / "err.txt").string() + "'";
        const int status = std::system(command.c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(dir / "out.txt"), Slurp(dir / "err.txt")};
    }
    // The "json" of the last `dump record player` line.
    static engine::json::NodePtr LastPlayer(const std::string& out) {
        // Searching from the end finds the latest dump, which is the one nearest the script's
        // final state when there are several.
        const auto at = out.rfind("{\"record\":\"player\"");
        if (at == std::string::npos) return nullptr;
        // Cuts one line out. When the last line has no newline, find gives npos, and the huge
        // count that results makes substr take everything up to the end.
        auto line = engine::json::Parse(out.substr(at, out.find('\n', at) - at));
        return line ? line->Get("json") : nullptr;
    }

    std::filesystem::path dir;
};

}  // namespace

// A player's first session: local login, a new career with the second
// character (which starts on day 2, past the opening slides); the next start
// continues that career from the save slot screen.
TEST_F(MenuScriptTest, ANewCareerIsContinuedFromTheSlotScreen) {
    const Run first = Play(R"(tap Sponsor
wait hidden Sponsor
tap Menu/Login/Local
wait visible Menu/Routes
tap Menu/Routes/NewCharacter
wait visible SelectCharacter
tap SelectCharacter/ListFrame/Scroll/List/character_2/Open
wait visible CharacterSetting/Go
tap CharacterSetting/Go
wait hidden Menu
wait 1
dump record player
)");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    auto started = LastPlayer(first.out);
    ASSERT_TRUE(started) << first.out;
    EXPECT_EQ(started->Get("name")->Value(), "阿珍");
    EXPECT_EQ(started->Get("saveIndex")->Value(), "0");

    const Run second = Play(R"(tap Sponsor
wait hidden Sponsor
tap Menu/Login/Local
tap Menu/Routes/Continue
wait visible StartGame
dump node StartGame/ListFrame/Scroll/List/slot0/Name
dump node StartGame/ListFrame/Scroll/List/new/NewGame
tap StartGame/ListFrame/Scroll/List/slot0/Open
wait visible StartGame/Go
tap StartGame/Go
wait hidden StartGame
dump record player
)");
    ASSERT_EQ(second.exitCode, 0) << second.err;
    EXPECT_NE(
        second.out.find(
            R"({"node":"StartGame/ListFrame/Scroll/List/slot0/Name", "type":"label", "visible":true, "text":"(1)阿珍"})"),
        std::string::npos)
        << second.out;
    EXPECT_NE(second.out.find(
                  R"("node":"StartGame/ListFrame/Scroll/List/new/NewGame", "type":"label", "visible":true)"),
              std::string::npos)
        << second.out;
    auto continued = LastPlayer(second.out);
    ASSERT_TRUE(continued) << second.out;
    EXPECT_EQ(continued->Get("name")->Value(), "阿珍");
    EXPECT_EQ(continued->Get("saveIndex")->Value(), "0");
    // Compared with the first run rather than with a number, so a change to the starting cash in
    // the test data does not break the test.
    EXPECT_EQ(continued->Get("cash")->Value(), started->Get("cash")->Value());
}

// The whole way a player goes, on the shipped content: local login, a new
// career with the second character, three days played (an incident on the
// third), out to the menu through the in-game settings, the save continued
// from the slot screen.
TEST(MenuScript, ThreeDaysOfANewCareerThenContinuedFromTheSlotScreen) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("tamarind_three_days_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    const std::string command = std::string("'") + TAMARIND_GAME_BINARY +
                                "' --headless --seed 5 --data-dir '" + (dir / "data").string() +
                                "' --script '" + TAMARIND_TEST_DATA + "/../app_menu/three_days.txt' > '" +
                                (dir / "out.txt").string() + "' 2> '" + (dir / "err.txt").string() + "'";
    const int status = std::system(command.c_str());
    const std::string out = Slurp(dir / "out.txt"), err = Slurp(dir / "err.txt");
    // Removed before the first ASSERT, which would leave the test early and the directory behind.
    std::filesystem::remove_all(dir);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;

    // Two dumps of the player: on day 4 before leaving, and after continuing.
    std::vector<engine::json::NodePtr> players;
    // Searching from at + 1 passes the match just handled, so the loop moves on to the next dump
    // and ends at npos.
    for (size_t at = out.find("{\"record\":\"player\""); at != std::string::npos;
         at = out.find("{\"record\":\"player\"", at + 1)) {
        auto line = engine::json::Parse(out.substr(at, out.find('\n', at) - at));
        ASSERT_TRUE(line) << out;
        players.push_back(line->Get("json"));
    }
    ASSERT_EQ(players.size(), 2u) << out;
    // The x delimiter is needed: the text has a closing bracket followed by a quote after the
    // weekday, which would end a plain raw string.
    const std::string day4 =
        R"x({"node":"Game/TopBar/Day", "type":"label", "visible":true, "text":"第 1 年 9 月 4 日 (六)"})x";
    EXPECT_NE(out.find(day4), std::string::npos) << out;
    // A key absent from a record compares as "-", so absent in both counts as equal and absent in
    // one fails.
    for (const char* key : {"id", "saveIndex", "day", "cash", "daysLazy", "workRelation", "incidents"})
        EXPECT_EQ(players[0]->Get(key) ? players[0]->Get(key)->ToString() : "-",
                  players[1]->Get(key) ? players[1]->Get(key)->ToString() : "-")
            << key;
    EXPECT_EQ(players[1]->Get("id")->Value(), "character02");
    EXPECT_EQ(players[1]->Get("day")->Value(), "4");
    EXPECT_EQ(players[1]->Get("saveIndex")->Value(), "0");
}
