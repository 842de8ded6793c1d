#pragma once

#include <memory>
#include <string>
#include <string_view>

namespace engine {

// What the game asks of sound: one music track at a time, short cues above
// it, and a volume for each. Clips are named without extension ("normal1",
// "click"); the implementation finds the file. The process-wide instance is a
// replaceable handle: silence until the app installs a real output, and
// tests install their own.
class Audio {
public:
    virtual ~Audio() = default;

    // Starts `clip` as the music (replacing what plays); `loop` repeats it.
    virtual void PlayMusic(std::string_view clip, bool loop) = 0;
    virtual void StopMusic() = 0;
    // The clip playing as music, or "" when none.
    virtual std::string CurrentMusic() const = 0;
    // Plays a short cue once, mixed above the music.
    virtual void PlaySound(std::string_view clip) = 0;
    // Volumes from 0 (silent) to 1.
    virtual void SetMusicVolume(float volume) = 0;
    virtual void SetSoundVolume(float volume) = 0;
    virtual float MusicVolume() const = 0;
    virtual float SoundVolume() const = 0;
    // Pauses or resumes everything (focus loss).
    virtual void SetPaused(bool paused) = 0;

    static Audio& Current();
    // Installs `audio` as the process-wide output; nullptr puts silence back.
    static void SetCurrent(std::shared_ptr<Audio> audio);
};

// Plays nothing, remembers what it was asked: the default output, and what
// headless runs and tests use.
class SilentAudio : public Audio {
public:
    void PlayMusic(std::string_view clip, bool loop) override;
    void StopMusic() override { music_.clear(); }
    std::string CurrentMusic() const override { return music_; }
    void PlaySound(std::string_view clip) override;
    void SetMusicVolume(float volume) override { musicVolume_ = volume; }
    void SetSoundVolume(float volume) override { soundVolume_ = volume; }
    float MusicVolume() const override { return musicVolume_; }
    float SoundVolume() const override { return soundVolume_; }
    void SetPaused(bool paused) override { paused_ = paused; }

    bool paused() const { return paused_; }
    bool looping() const { return loop_; }
    // The cues played so far, in order.
    const std::string& lastSound() const { return lastSound_; }
    int soundsPlayed() const { return soundsPlayed_; }

private:
    std::string music_;
    bool loop_ = false;
    std::string lastSound_;
    int soundsPlayed_ = 0;
    float musicVolume_ = 1.0f;
    float soundVolume_ = 1.0f;
    bool paused_ = false;
};

}  // namespace engine
