#include <gtest/gtest.h>

#include <future>
#include <memory>
#include <thread>

#include "engine/audio/OpeningAudio.h"

using engine::OpeningAudio;
using engine::SilentAudio;

namespace {

// An output the test lets open when it chooses.
struct HeldOpen {
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::shared_ptr<SilentAudio> output = std::make_shared<SilentAudio>();

    std::function<std::shared_ptr<engine::Audio>()> Opener(bool succeeds = true) {
        return [released = released, output = output, succeeds]() -> std::shared_ptr<engine::Audio> {
            released.wait();
            if (!succeeds) return nullptr;
            return output;
        };
    }
};

void WaitSettled(const OpeningAudio& audio) {
    while (!audio.settled()) std::this_thread::yield();
}

}  // namespace

// What the game asks while the device is still opening is kept (none of it waits for the device)
// and reaches the output once it is there; cues from then on are heard, the earlier ones are not.
TEST(OpeningAudio, HandsWhatWasAskedBeforeTheDeviceOpenedToIt) {
    struct Case {
        const char* name;
        std::function<void(engine::Audio&)> before;
        std::string music;
        bool loop;
        float musicVolume, soundVolume;
        bool paused;
    };
    const Case cases[] = {
        {"nothing asked", [](engine::Audio&) {}, "", false, 1.0f, 1.0f, false},
        {"music, volumes, pause, a cue",
         [](engine::Audio& a) {
             a.PlayMusic("normal1", true);
             a.SetMusicVolume(0.3f);
             a.SetSoundVolume(0.4f);
             a.SetPaused(true);
             a.PlaySound("btnOK");
         },
         "normal1", true, 0.3f, 0.4f, true},
        {"music started, then stopped",
         [](engine::Audio& a) {
             a.PlayMusic("battle1", false);
             a.StopMusic();
         },
         "", false, 1.0f, 1.0f, false},
        {"the later music wins",
         [](engine::Audio& a) {
             a.PlayMusic("normal1", true);
             a.PlayMusic("battle1", false);
         },
         "battle1", false, 1.0f, 1.0f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeldOpen device;
        OpeningAudio audio(device.Opener());
        c.before(audio);
        EXPECT_FALSE(audio.settled());
        EXPECT_EQ(audio.CurrentMusic(), c.music);
        EXPECT_FLOAT_EQ(audio.MusicVolume(), c.musicVolume);

        device.release.set_value();
        WaitSettled(audio);
        EXPECT_EQ(device.output->CurrentMusic(), c.music);
        if (!c.music.empty()) {
            EXPECT_EQ(device.output->looping(), c.loop);
        }
        EXPECT_FLOAT_EQ(device.output->MusicVolume(), c.musicVolume);
        EXPECT_FLOAT_EQ(device.output->SoundVolume(), c.soundVolume);
        EXPECT_EQ(device.output->paused(), c.paused);
        EXPECT_EQ(device.output->soundsPlayed(), 0);

        audio.PlaySound("btnCancel");
        audio.SetMusicVolume(0.5f);
        EXPECT_EQ(device.output->lastSound(), "btnCancel");
        EXPECT_FLOAT_EQ(audio.MusicVolume(), 0.5f);
        EXPECT_FLOAT_EQ(device.output->MusicVolume(), 0.5f);
    }
}

// No device: the game keeps running silently, and what it set still reads back.
TEST(OpeningAudio, StaysSilentWhenNoDeviceOpens) {
    HeldOpen device;
    OpeningAudio audio(device.Opener(false));
    device.release.set_value();
    WaitSettled(audio);
    audio.PlayMusic("normal1", true);
    audio.SetSoundVolume(0.2f);
    audio.PlaySound("btnOK");
    EXPECT_EQ(audio.CurrentMusic(), "normal1");
    EXPECT_FLOAT_EQ(audio.SoundVolume(), 0.2f);
    EXPECT_EQ(device.output->soundsPlayed(), 0);
}

// Ending the game while the device is still opening waits for the worker instead of leaving it
// to write into a freed object.
TEST(OpeningAudio, EndingWhileOpeningWaitsForTheWorker) {
    HeldOpen device;
    auto audio = std::make_unique<OpeningAudio>(device.Opener());
    audio->PlayMusic("normal1", true);
    std::thread releaser([&] { device.release.set_value(); });
    audio.reset();
    releaser.join();
    EXPECT_EQ(device.output->CurrentMusic(), "normal1");
}

// At the game's end the output may be left to the process's end: destruction does not wait for a
// device still opening (it would hang here), and the worker still finishes once the device opens.
TEST(OpeningAudio, LeftToTheSystemEndsWithoutWaitingForTheDevice) {
    HeldOpen device;
    auto audio = std::make_unique<OpeningAudio>(device.Opener(), OpeningAudio::AtEnd::LeaveToTheSystem);
    audio->PlayMusic("normal1", true);
    audio.reset();
    EXPECT_EQ(device.output->CurrentMusic(), "");  // nothing reached the output yet
    device.release.set_value();
}
