#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "engine/audio/MixerAudio.h"
#include "support/SoxLevels.h"

// The real game plays a scripted minute headless with its sound output open
// (paced by the game clock) through SDL's file-writing driver; sox measures
// the recording against the times the script printed.

namespace {

bool HasSox() {
    return std::system("sox --version >/dev/null 2>&1") == 0;
}

bool Rendered(const char* clip) {
    for (const auto& folder : engine::MixerAudio::DefaultFolders())
        if (std::filesystem::exists(folder / (std::string(clip) + ".wav")) ||
            std::filesystem::exists(folder / (std::string(clip) + ".ogg")))
            return true;
    return false;
}

std::string Slurp(const std::filesystem::path& file) {
    std::ifstream in(file);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Every `dump time` the script printed, in order.
std::vector<double> Marks(const std::string& out) {
    std::vector<double> marks;
    std::istringstream lines(out);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("{\"time\":", 0) == 0) marks.push_back(std::atof(line.c_str() + 8));
    return marks;
}

// A player's minute: the menu (no music, a cue per tap), a new career's opening and office
// (the normal music), the field (its own music), the settings' music volume down to 0, a
// popup opened and closed (cues alone), the sound volume down to 0, and taps that then play
// nothing. Each `dump time` is a mark the windows below refer to by number.
constexpr const char* kMinute = R"(wait 1
tap Sponsor
wait hidden Sponsor
wait 1
# 0: the login tap
dump time
tap Menu/Login/Local
wait visible Menu/Routes
wait 1.5
# 1: a menu tap
dump time
tap Menu/Routes/NewCharacter
wait visible SelectCharacter
tap SelectCharacter/ListFrame/Scroll/List/character02/Open
wait visible CharacterSetting
wait 1
# 2: the career starts
dump time
tap CharacterSetting/Go
wait 4
tap Game/Opening/Tap
wait 4
tap Game/Opening/Tap
wait 4
tap Game/Opening/Tap
wait 4
tap Game/Opening/Tap
wait visible Game/Locations/Office/ActionPanel/Field
wait 2
# 3: in the office
dump time
wait 6
# 4: out to the field
dump time
tap Game/Locations/Office/ActionPanel/Field
wait visible Game/Locations/Field/Info
wait 1
# 5: in the field
dump time
wait 6
# 6: the music volume to 0
dump time
tap Game/TopBar/Setting
wait visible Setting/Window/Music/Less
tap Setting/Window/Music/Less
tap Setting/Window/Music/Less
tap Setting/Window/Music/Less
tap Setting/Window/Music/Less
tap Setting/Window/Music/Less
tap Setting/Window/Music/Less
tap Setting/Window/Music/Less
dump node Setting/Window/Music/Bar
tap Setting/Window/Close
wait hidden Setting/Window
wait 1.5
# 7: a popup opens
dump time
tap Game/TopBar/Status
wait visible Game/Popup/Window/Status
wait 1.5
# 8: and closes
dump time
tap Game/Popup/Window/Status/Close
wait hidden Game/Popup/Window/Status
wait 1.5
# 9: the sound volume to 0
dump time
tap Game/TopBar/Setting
wait visible Setting/Window/Sound/Less
tap Setting/Window/Sound/Less
tap Setting/Window/Sound/Less
tap Setting/Window/Sound/Less
tap Setting/Window/Sound/Less
tap Setting/Window/Sound/Less
tap Setting/Window/Sound/Less
tap Setting/Window/Sound/Less
dump node Setting/Window/Sound/Bar
tap Setting/Window/Close
wait hidden Setting/Window
wait 1
# 10: taps with both volumes at 0
dump time
tap Game/TopBar/Status
wait visible Game/Popup/Window/Status
wait 1
tap Game/Popup/Window/Status/Close
wait hidden Game/Popup/Window/Status
wait 1
tap Game/Locations/Field/Map/hk01
wait 2
# 11: the end
dump time
)";

}  // namespace

TEST(GameSound, AScriptedMinuteOfTheGameSoundsWhereAndOnlyWhereItShould) {
    if (!HasSox()) GTEST_SKIP() << "sox is not installed: the recording cannot be measured";
    if (!Rendered("normal1") || !Rendered("field") || !Rendered("btnOK2"))
        GTEST_SKIP() << "the music or cues were not rendered (fluidsynth or the SoundFont is missing)";

    const auto dir =
        std::filesystem::temp_directory_path() / ("tamarind_sound_" + std::to_string(::getpid()));
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "minute.txt") << kMinute;
    const auto raw = dir / "out.raw";
    const std::string command = "SDL_AUDIODRIVER=disk SDL_DISKAUDIOFILE='" + raw.string() +
                                "' SDL_DISKAUDIODELAY=0 TAMARIND_PACED_SOUND=1 '" + TAMARIND_GAME_BINARY +
                                "' --headless --seed 7 --data-dir '" + (dir / "data").string() +
                                "' --script '" + (dir / "minute.txt").string() + "' > '" +
                                (dir / "out.txt").string() + "' 2> '" + (dir / "err.txt").string() + "'";
    const int status = std::system(command.c_str());
    const std::string out = Slurp(dir / "out.txt");
    const std::string err = Slurp(dir / "err.txt");
    if (err.find("No sound:") != std::string::npos) {
        std::filesystem::remove_all(dir);
        GTEST_SKIP() << "SDL's disk audio driver could not be opened: "
                     << err.substr(err.find("No sound:"),
                                   err.find('\n', err.find("No sound:")) - err.find("No sound:"));
    }
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << err;
    EXPECT_NE(
        out.find(
            "{\"node\":\"Setting/Window/Music/Bar\", \"type\":\"progress\", \"visible\":true, \"fill\":0}"),
        std::string::npos)
        << out;
    EXPECT_NE(
        out.find(
            "{\"node\":\"Setting/Window/Sound/Bar\", \"type\":\"progress\", \"visible\":true, \"fill\":0}"),
        std::string::npos)
        << out;
    const std::vector<double> t = Marks(out);
    ASSERT_EQ(t.size(), 12u) << out;
    ASSERT_GT(t[11], 45) << "about a minute of game time";

    const std::vector<tamarind_test::SoundWindow> windows = {
        {0.1, t[0] - 0.05, false, "the sponsor and the menu play no music"},
        {t[0], t[0] + 0.06, true, "the login button's cue at its tap"},
        {t[0] - 0.4, t[0] - 0.02, false, "nothing just before the cue"},
        {t[0] + 0.6, t[1] - 0.05, false, "the cue is over; still no music"},
        {t[1], t[1] + 0.06, true, "a menu button's cue at its tap"},
        {t[2] + 1, t[3], true, "the opening and the office play their music"},
        {t[3], t[4], true, "the office music goes on"},
        {t[5], t[6], true, "the field plays its music"},
        {t[7] - 1, t[7] - 0.02, false, "music volume 0: silence"},
        {t[7], t[7] + 0.06, true, "the popup's open cue at its tap, music or not"},
        {t[8] - 1, t[8] - 0.02, false, "quiet while the popup is open"},
        {t[8], t[8] + 0.06, true, "the popup's close cue at its tap"},
        {t[8] + 0.6, t[9] - 0.02, false, "quiet after it"},
        {t[10], t[11], false, "both volumes 0: a popup and a district tapped, nothing heard"},
    };
    tamarind_test::ExpectLevels(raw, windows);
    std::filesystem::remove_all(dir);
}
