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
    enum class AtEnd {
        Close,            // destruction waits for the worker and closes the output
        LeaveToTheSystem  // the worker and the open device are left for the process's end
    };

    // `open` runs on the worker; it answers the output, or nullptr for silence.
    // With LeaveToTheSystem destruction returns at once: closing a device waits for its
    // output thread to finish a buffer, which an ending process need not do.
    explicit OpeningAudio(std::function<std::shared_ptr<Audio>()> open, AtEnd atEnd = AtEnd::Close);
    ~OpeningAudio() override;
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
    // Shared with the worker, which may outlive this object (LeaveToTheSystem).
    struct State {
        std::mutex mutex;
        std::shared_ptr<Audio> output;  // set once, by the worker
        bool settled = false;
        // What was asked before the output was there.
        std::string music;
        bool loop = false;
        float musicVolume = 1.0f;
        float soundVolume = 1.0f;
        bool paused = false;
        void Adopt(std::shared_ptr<Audio> opened);
    };

    std::shared_ptr<State> state_ = std::make_shared<State>();
    AtEnd atEnd_;
    std::thread worker_;  // last: it starts once the rest is made
};

}  // namespace engine
