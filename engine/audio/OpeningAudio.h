#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "engine/audio/Audio.h"

namespace engine {

// An output that opens on a worker, so no frame waits for the sound device
// (loading the mixer and opening the device take longer than a frame). Until
// it is open it keeps what was asked (the music, the volumes, the pause) and
// hands that to the output once there; cues asked for before then are not
// heard. When nothing opens it stays silent.
class OpeningAudio : public Audio {
public:
    // `open` runs on the worker; it answers the output, or nullptr for silence.
    explicit OpeningAudio(std::function<std::shared_ptr<Audio>()> open);
    ~OpeningAudio() override;  // waits for the worker
    OpeningAudio(const OpeningAudio&) = delete;
    OpeningAudio& operator=(const OpeningAudio&) = delete;

    void PlayMusic(std::string_view clip, bool loop) override;
    void StopMusic() override;
    std::string CurrentMusic() const override;
    void PlaySound(std::string_view clip) override;
    void SetMusicVolume(float volume) override;
    void SetSoundVolume(float volume) override;
    float MusicVolume() const override;
    float SoundVolume() const override;
    void SetPaused(bool paused) override;

    // True once the worker has finished (with an output or without one).
    bool settled() const;

private:
    void Adopt(std::shared_ptr<Audio> output);

    mutable std::mutex mutex_;
    std::shared_ptr<Audio> output_;  // set once, by the worker
    bool settled_ = false;
    // What was asked before the output was there.
    std::string music_;
    bool loop_ = false;
    float musicVolume_ = 1.0f;
    float soundVolume_ = 1.0f;
    bool paused_ = false;
    std::thread worker_;  // last: it starts once the rest is made
};

}  // namespace engine
