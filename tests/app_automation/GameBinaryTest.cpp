/*
 * Tests the built game as a separate process, judging it from outside by exit code, standard
 * output, standard error and the pictures it writes. Game() assembles a shell command, feeds the
 * script through standard input and returns what came back; its data directory is deleted
 * afterwards, so no save or preference carries over from one call to the next. Dumps arrive on
 * standard output and are compared whole, while log and error texts are searched for in standard
 * error.
 */
#include <SDL_image.h>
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
    // Is -1 when the command did not exit normally, for example after a signal.
    int exitCode = -1;
    std::string out, err;
};

// A file that cannot be opened reads as an empty string, so a run that wrote nothing and one that
// never started look alike here; the exit code tells them apart.
std::string Slurp(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Runs the built game headless (on the demo unless `screen` says otherwise) with a script on
// standard input (none when `script` is empty).
GameRun Game(const std::string& script, const std::string& extra = "", const std::string& screen = "--demo") {
    const auto dir =
        std::filesystem::temp_directory_path() / ("tamarind_binary_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The temporary stream closes at the end of this statement, so the script is on disk before
    // the command reads it.
    std::ofstream(dir / "script.txt") << script;
    // Paths are in single quotes for the shell, but extra and screen go in as they are, so callers
    // quote their own paths. Without a script, standard input is an empty file and no --script
    // option is passed.
    const std::string command = std::string("'") + TAMARIND_GAME_BINARY + "' --headless " + screen +
                                " --seed 7 --data-dir '" + (dir / "data").string() + "' " +
                                (script.empty() ? "" : "--script - ") + extra + " < '" +
                                (dir / "script.txt").string() + "' > '" + (dir / "out.txt").string() +
                                "' 2> '" + (dir / "err.txt").string() + "'";
    GameRun run;
    const int status = std::system(command.c_str());
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = Slurp(dir / "out.txt");
    run.err = Slurp(dir / "err.txt");
    std::filesystem::remove_all(dir);
    return run;
}

}  // namespace

// The exit code is 0 for a finished script, 1 for a step that failed while running and 2 for a
// script that does not parse.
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

TEST(GameBinary, WithoutADisplayAWindowIsAnErrorThatSuggestsRunningHeadless) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("tamarind_nodisplay_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    // The variables are removed for the child alone, so the tests' own environment is left as it
    // is. If the game ran on instead of giving up, timeout would end it after 60 s with code 124,
    // which fails the check for 2.
    const std::string command =
        std::string("timeout 60 env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER '") +
        TAMARIND_GAME_BINARY + "' --data-dir '" + (dir / "data").string() + "' 2> '" +
        (dir / "err.txt").string() + "' < /dev/null";
    const int status = std::system(command.c_str());
    const std::string err = Slurp(dir / "err.txt");
    std::filesystem::remove_all(dir);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2) << err;
    EXPECT_NE(err.find("cannot open a window: no display could be reached (DISPLAY is unset"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("run with --headless"), std::string::npos) << err;

    // A headless run needs no display and asks nobody to press keys.
    GameRun headless = Game("wait 0.1\n", "", "");
    EXPECT_EQ(headless.exitCode, 0) << headless.err;
    EXPECT_EQ(headless.err.find("Ctrl+C"), std::string::npos) << headless.err;
}

TEST(GameBinary, WritesAScreenshotAfterTheScript) {
    const auto png = std::filesystem::temp_directory_path() /
                     ("tamarind_binary_shot_" + std::to_string(::getpid()) + ".png");
    std::filesystem::remove(png);
    GameRun run = Game("tap Demo/Buttons/Hurt\n", "--screenshot '" + png.string() + "'");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    // file_size throws when there is no file, which fails the test as well; the limit rules out a
    // file that is empty or nearly so.
    EXPECT_GT(std::filesystem::file_size(png), 1000u);
    std::filesystem::remove(png);
}

// The content loads behind the loading mask; then the sponsor splash covers
// the main menu's login buttons until it is touched.
TEST(GameBinary, StartsOnTheSponsorSplashOverTheMainMenu) {
    GameRun run = Game(
        "dump node LoadingMask\ndump node Sponsor\ntap Sponsor\nwait hidden Sponsor\n"
        "dump node Menu/Login/Local\n",
        "", "");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "{\"node\":\"LoadingMask\", \"type\":\"panel\", \"visible\":false}\n"
              "{\"node\":\"Sponsor\", \"type\":\"button\", \"visible\":true, \"enabled\":true}\n"
              "{\"node\":\"Menu/Login/Local\", \"type\":\"button\", \"visible\":true, \"text\":\"本機遊戲\", "
              "\"enabled\":true}\n");
    EXPECT_NE(run.err.find("Main menu interactive after"), std::string::npos) << run.err;
}

// The sponsor splash fades its logo in: without a script the picture waits until that is done.
TEST(GameBinary, AScreenshotWithoutAScriptShowsTheScreenAtRest) {
    const auto png = std::filesystem::temp_directory_path() /
                     ("tamarind_binary_rest_" + std::to_string(::getpid()) + ".png");
    GameRun run = Game("", "--screenshot '" + png.string() + "'", "");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    SDL_Surface* shot = IMG_Load(png.c_str());
    ASSERT_NE(shot, nullptr) << IMG_GetError();
    // In this format the bytes lie in memory as R, G, B, A on a little-endian machine, so p[0] to
    // p[2] below are red, green and blue.
    SDL_Surface* pixels = SDL_ConvertSurfaceFormat(shot, SDL_PIXELFORMAT_ABGR8888, 0);
    // The logo's text, #ffd54f at full opacity, somewhere in its box (0, 360, 720 × 110).
    int logoPixels = 0;
    for (int y = 360; y < 470; ++y)
        for (int x = 0; x < 720; ++x) {
            const auto* p = static_cast<const Uint8*>(pixels->pixels) + y * pixels->pitch + x * 4;
            // The wanted colour is 255, 213, 79 in decimal, and the bounds leave a little room
            // around each channel.
            if (p[0] > 245 && p[1] > 200 && p[1] < 225 && p[2] < 100) ++logoPixels;
        }
    EXPECT_GT(logoPixels, 500);
    SDL_FreeSurface(pixels);
    SDL_FreeSurface(shot);
    std::filesystem::remove(png);
}

// The back key leaves the topmost open screen by its own button; with none open over the
// day it asks to quit, as before.
TEST(GameBinary, TheBackKeyClosesTheOpenScreenBeforeAskingToQuit) {
    // Played four times in a row below: 4 s of waiting, then a tap on the opening.
    const std::string opening = "wait 4\ntap Game/Opening/Tap\n";
    // With two screens open, the first back closes CharacterSetting and the second
    // SelectCharacter, so both are opened again before the game starts. The last back finds none
    // open over the day, and the wait for its message shows that the game is still running.
    GameRun run = Game(
        "tap Sponsor\nwait hidden Sponsor\ntap Menu/Login/Local\nwait visible Menu/Routes\n"
        "tap Menu/Routes/Settings\nwait visible Setting\nback\nwait 1\ndump node Setting\n"
        "tap Menu/Routes/NewCharacter\nwait visible SelectCharacter\n"
        "tap SelectCharacter/ListFrame/Scroll/List/character02/Open\nwait visible CharacterSetting\n"
        "back\nwait 1\ndump node CharacterSetting\nback\nwait 1\ndump node SelectCharacter\n"
        "tap Menu/Routes/NewCharacter\nwait visible SelectCharacter\n"
        "tap SelectCharacter/ListFrame/Scroll/List/character02/Open\nwait visible CharacterSetting\n"
        "tap CharacterSetting/Go\n" +
            opening + opening + opening + opening +
            "wait hidden Game/Opening 20\nwait hidden Game/DisableMask 20\n"
            "tap Game/TopBar/History\nwait 1\nback\nwait 1.5\ndump node Game/History\n"
            "tap Game/TopBar/Setting\nwait visible Setting\nback\nwait 1\ndump node Setting\n"
            "back\nwait text 再撳一次返回鍵離開遊戲。 2\ndump node Game/TopBar\n",
        "", "");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "{\"node\":\"Setting\", \"type\":\"panel\", \"visible\":false}\n"
              "{\"node\":\"CharacterSetting\", \"type\":\"panel\", \"visible\":false}\n"
              "{\"node\":\"SelectCharacter\", \"type\":\"panel\", \"visible\":false}\n"
              "{\"node\":\"Game/History\", \"type\":\"panel\", \"visible\":false}\n"
              "{\"node\":\"Setting\", \"type\":\"panel\", \"visible\":false}\n"
              "{\"node\":\"Game/TopBar\", \"type\":\"panel\", \"visible\":true}\n");
}
