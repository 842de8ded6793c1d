#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct GameRun {
    int exitCode = -1;
    std::string out, err;
};

std::string Slurp(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the built game headless (on the demo unless `screen` says otherwise) with a script on standard input.
GameRun Game(const std::string& script, const std::string& extra = "", const std::string& screen = "--demo") {
    const auto dir =
        std::filesystem::temp_directory_path() / ("tamarind_binary_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "script.txt") << script;
    const std::string command = std::string("'") + TAMARIND_GAME_BINARY + "' --headless " + screen +
                                " --seed 7 --data-dir '" + (dir / "data").string() + "' --script - " + extra +
                                " < '" + (dir / "script.txt").string() + "' > '" +
                                (dir / "out.txt").string() + "' 2> '" + (dir / "err.txt").string() + "'";
    GameRun run;
    const int status = std::system(command.c_str());
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = Slurp(dir / "out.txt");
    run.err = Slurp(dir / "err.txt");
    std::filesystem::remove_all(dir);
    return run;
}

}  // namespace

TEST(GameBinary, PlaysAScriptFromStandardInputAndExitsWithItsOutcome) {
    GameRun ok = Game("tap Demo/Buttons/Raise\nwait 1\ndump node Demo/Card/Cash\n");
    EXPECT_EQ(ok.exitCode, 0) << ok.err;
    EXPECT_EQ(ok.out,
              "{\"node\":\"Demo/Card/Cash\", \"type\":\"label\", \"visible\":true, \"text\":\"1300\"}\n");

    GameRun failed = Game("wait 0.1\ntap Demo/Buttons/Missing\ndump node Demo/Card/Cash\n");
    EXPECT_EQ(failed.exitCode, 1);
    EXPECT_EQ(failed.out, "");  // stops at the failing line
    EXPECT_NE(failed.err.find("stdin:2: tap Demo/Buttons/Missing: no node 'Missing' under 'Demo/Buttons'"),
              std::string::npos)
        << failed.err;

    GameRun bad = Game("tapp Demo\n");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("stdin:1: unknown command \"tapp\""), std::string::npos) << bad.err;
}

TEST(GameBinary, WritesAScreenshotAfterTheScript) {
    const auto png = std::filesystem::temp_directory_path() /
                     ("tamarind_binary_shot_" + std::to_string(::getpid()) + ".png");
    std::filesystem::remove(png);
    GameRun run = Game("tap Demo/Buttons/Hurt\n", "--screenshot '" + png.string() + "'");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    std::filesystem::remove(png);
}

TEST(GameBinary, StartsOnTheTitleScreenThatSaysWhatWasLoaded) {
    GameRun run = Game("dump node Title/Mask\ndump node Title/Ready\n", "", "");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("{\"node\":\"Title/Mask\", \"type\":\"node\", \"visible\":false}"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("\"visible\":true, \"text\":\"已載入 22 個資料集"), std::string::npos) << run.out;
}
