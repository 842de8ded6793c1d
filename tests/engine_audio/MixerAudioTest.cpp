/*
 * Plays a scripted minute through the mixer without a sound card and checks when the result is
 * loud or silent. SDL's disk driver writes the output to a raw file, the runtime's clock fires the
 * script's steps, and the fixture keeps the mixer in step with that clock. The driver's
 * environment has to be set before the output is opened, and the output closed before the file is
 * measured. A separate test covers an output that can't be opened.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "engine/audio/MixerAudio.h"
#include "engine/log/Log.h"
#include "engine/runtime/Runtime.h"
#include "support/SoxLevels.h"

using engine::MixerAudio;

namespace {

// One frame at 60 per second.
constexpr double kStep = 1.0 / 60.0;

// The shell returns 0 only if sox was found and ran, and the redirection keeps its output out of
// the test log.
bool HasSox() {
    return std::system("sox --version >/dev/null 2>&1") == 0;
}

// One file is enough, in either format and in any of the default folders.
bool Rendered(const char* clip) {
    for (const auto& folder : MixerAudio::DefaultFolders())
        if (std::filesystem::exists(folder / (std::string(clip) + ".wav")) ||
            std::filesystem::exists(folder / (std::string(clip) + ".ogg")))
            return true;
    return false;
}

// The output through SDL's file-writing driver, paced by the test's clock.
struct Recording : ::testing::Test {
    std::filesystem::path raw =
        std::filesystem::temp_directory_path() / ("tamarind-audio-" + std::to_string(::getpid()) + ".raw");
    engine::Runtime runtime;

    void SetUp() override {
        engine::Log::SetEcho(false);
        // SDL reads these variables when audio starts, so they are set here, ahead of the test
        // body that opens the mixer.
        setenv("SDL_AUDIODRIVER", "disk", 1);
        setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
        // Without a delay the driver doesn't wait as a real device would, which leaves the pace to
        // RunTo.
        setenv("SDL_DISKAUDIODELAY", "0", 1);
    }
    void TearDown() override {
        // Removing a file that was never written is no error, so a skipped test passes through
        // here too.
        std::filesystem::remove(raw);
        unsetenv("SDL_AUDIODRIVER");
        engine::Log::SetEcho(true);
    }
    // Runs the clock to `seconds`, the output keeping step with it.
    void RunTo(MixerAudio& audio, double seconds) {
        // The half step absorbs rounding in the summed frame times. To reach 1 s it runs 60
        // frames: after 59 the sum is about 0.992, still below 1, and after 60 it is about 1.008.
        while (runtime.Now() + kStep / 2 < seconds) {
            audio.PaceTo(runtime.Now() + kStep);
            runtime.RunFrame(kStep);
        }
        audio.PaceTo(runtime.Now());
    }
};

}  // namespace

TEST_F(Recording, AScriptedMinuteSoundsWhereAndOnlyWhereItShould) {
    if (!HasSox()) GTEST_SKIP() << "sox is not installed";
    if (!Rendered("normal1") || !Rendered("battle1"))
        GTEST_SKIP() << "the music was not rendered (no fluidsynth)";
    std::string error;
    auto audio = MixerAudio::Open({MixerAudio::DefaultFolders(), true}, error);
    ASSERT_TRUE(audio) << error;

    // Starts as text that is neither empty nor a clip, so an empty value at the end proves that
    // the step at 57.5 s ran.
    std::string endedMusic = "not asked";
    struct Step {
        double at;
        std::function<void(MixerAudio&)> act;
    };
    const std::vector<Step> script{
        {0,
         [](MixerAudio& a) { a.SetMusicVolume(0.7f), a.SetSoundVolume(0.7f), a.PlayMusic("normal1", true); }},
        {10, [](MixerAudio& a) { a.StopMusic(); }},
        {12, [](MixerAudio& a) { a.PlaySound("btnOK"); }},
        {14, [](MixerAudio& a) { a.PlaySound("tigger1"); }},
        {16, [](MixerAudio& a) { a.SetSoundVolume(0); }},
        {17, [](MixerAudio& a) { a.PlaySound("btnOK2"); }},
        {20, [](MixerAudio& a) { a.SetMusicVolume(0), a.PlayMusic("battle1", true); }},
        {30, [](MixerAudio& a) { a.SetMusicVolume(1); }},
        {40, [](MixerAudio& a) { a.SetPaused(true); }},
        {42, [](MixerAudio& a) { a.SetPaused(false); }},
        {50, [](MixerAudio& a) { a.StopMusic(), a.SetSoundVolume(1); }},
        // Interface cues share one source: the next cuts the one playing off.
        {50.5, [](MixerAudio& a) { a.PlaySound("btnPurchase"); }},
        {50.55, [](MixerAudio& a) { a.PlaySound("btnOK"); }},
        {52, [](MixerAudio& a) { a.PlaySound("turnPlayer"); }},
        {53, [](MixerAudio& a) { a.PlaySound("confirm"); }},  // a role name for btnOK2
        // A clip shorter than its time on stage: looping repeats it, playing once ends it.
        {54, [](MixerAudio& a) { a.PlayMusic("turnPlayer3", true); }},
        {56, [](MixerAudio& a) { a.PlayMusic("turnPlayer3", false); }},
        {57.5, [&endedMusic](MixerAudio& a) { endedMusic = a.CurrentMusic(); }},
        // Names that are no clip, or no safe name, play nothing and break nothing.
        {58,
         [](MixerAudio& a) { a.PlaySound("../cues"), a.PlaySound(""), a.PlayMusic("nosuchpiece", false); }},
    };
    // The clock is still at 0, so each delay is also the step's time in the recording. The
    // callbacks hold references to the script and to the output, so both must live until RunTo has
    // returned.
    for (const auto& step : script) runtime.After(this, step.at, [&audio, &step] { step.act(*audio); });
    RunTo(*audio, 60);
    EXPECT_EQ(endedMusic, "") << "a piece played once has ended";
    EXPECT_EQ(audio->CurrentMusic(), "") << "a missing piece is not playing";
    audio.reset();  // closes the file

    // Each window gives start, end and whether sound is expected. Most edges keep a little away
    // from the script's times, as with music stopped at 10 s and silence expected from 10.1 s,
    // because a change isn't heard at one exact instant.
    const std::vector<tamarind_test::SoundWindow> windows = {
        {0.5, 9.5, true, "music at 0.7"},
        {10.1, 11.9, false, "music stopped"},
        {12.02, 12.08, true, "the cue at its tap"},
        {11.5, 11.98, false, "nothing before the cue"},
        {12.3, 13.9, false, "the cue is short"},
        {14.02, 14.5, true, "a battle sound at its tap"},
        {16.5, 19.9, false, "a cue at sound volume 0"},
        {20.2, 29.9, false, "music at volume 0"},
        {30.2, 39.9, true, "music back at volume 1"},
        {40.2, 41.9, false, "paused"},
        {42.2, 49.9, true, "resumed"},
        {50.1, 50.45, false, "stopped again"},
        {50.5, 50.6, true, "a purchase cue"},
        {50.7, 50.78, false, "cut off by the next button cue (alone it rings to 50.78)"},
        {50.9, 51.9, false, "quiet after the cues"},
        {52.02, 52.15, true, "a cue at full volume"},
        {52.5, 52.98, false, "between cues"},
        {53.02, 53.12, true, "a cue named by its role"},
        {54.5, 55.9, true, "a short clip looping"},
        {56.6, 57.9, false, "the same clip played once, then over"},
        {58.0, 60.0, false, "bad names"},
    };
    tamarind_test::ExpectLevels(raw, windows);
}

// The variable is cleared right after the attempt, before the checks, so later tests don't inherit
// the bad driver name.
TEST(MixerAudio, NoDeviceMeansNoOutputAndAReason) {
    setenv("SDL_AUDIODRIVER", "nosuchdriver", 1);
    std::string error;
    auto audio = MixerAudio::Open({}, error);
    unsetenv("SDL_AUDIODRIVER");
    EXPECT_FALSE(audio);
    EXPECT_FALSE(error.empty());
}
