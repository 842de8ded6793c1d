#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "engine/audio/Audio.h"

namespace engine {
class Runtime;
}  // namespace engine

typedef struct _Mix_Music Mix_Music;
struct Mix_Chunk;

namespace engine {

class PreferenceStore;
struct MixerLibrary;

// Sound through SDL2_mixer. A clip is the file <folder>/<clip>.ogg or .wav
// in the first sound folder that has it, loaded on first use and kept. A cue
// may also be named by a role ("confirm", "back": the "aliases" of cues.json).
// The interface cues (clips named "btn…") share one channel, so a cue cuts off
// the previous one as a single button source does; other cues take a free channel.
class MixerAudio : public Audio {
public:
    struct Settings {
        std::vector<std::filesystem::path> folders = DefaultFolders();
        // Output follows the game clock (see PaceTo) instead of running freely.
        bool paced = false;
    };

    // Nothing, with `error` set, when there is no audio device: the caller keeps silence.
    static std::shared_ptr<MixerAudio> Open(const Settings& settings, std::string& error);
    // The installed game's assets/sounds, then the clips rendered by this build.
    static std::vector<std::filesystem::path> DefaultFolders();
    // Makes the default output current with the stored "musicVol" and "soundVol";
    // logs and stays silent when there is no device. The device opens on a worker
    // (see OpeningAudio), so no frame waits for it, and is left open for the
    // process's end: call it once a process. With a `pacer` the output is open on
    // return, paced by that runtime's clock each frame, and closed when replaced.
    static void InstallDefault(const PreferenceStore* prefs, Runtime* pacer = nullptr);
    // TAMARIND_PACED_SOUND=1: a headless run opens the output paced by the game
    // clock, so SDL's disk driver records a scripted run in game time.
    static bool PacedSoundRequested();

    ~MixerAudio() override;
    MixerAudio(const MixerAudio&) = delete;
    MixerAudio& operator=(const MixerAudio&) = delete;

    void PlayMusic(std::string_view clip, bool loop) override;
    void StopMusic() override;
    std::string CurrentMusic() const override;
    void PlaySound(std::string_view clip) override;
    void SetMusicVolume(float volume) override;
    void SetSoundVolume(float volume) override;
    float MusicVolume() const override { return musicVolume_; }
    float SoundVolume() const override { return soundVolume_; }
    void SetPaused(bool paused) override;

    // Paced output only: lets the device write up to `seconds` of output and
    // waits until it has. Requests made since the last call take effect at
    // the output's position then, so a recording lines up with game time.
    void PaceTo(double seconds);
    int frequency() const { return frequency_; }

private:
    MixerAudio() = default;
    bool Start(const Settings& settings, std::string& error);
    // Runs a mixer call now, or on the output's thread at its next pause when paced.
    void Mix(std::function<void()> call);
    static void AfterMix(void* self, uint8_t* stream, int length);
    static void MusicFinished();
    std::filesystem::path Find(std::string_view clip, const char* first, const char* second) const;
    Mix_Music* Music(std::string_view clip);
    Mix_Chunk* Chunk(std::string_view clip);
    bool Usable(std::string_view clip);
    void LoadAliases();
    std::string_view Resolve(std::string_view clip) const;

    std::vector<std::filesystem::path> folders_;
    std::map<std::string, Mix_Music*, std::less<>> music_;
    std::map<std::string, Mix_Chunk*, std::less<>> chunks_;
    std::set<std::string, std::less<>> reported_;
    std::map<std::string, std::string, std::less<>> aliases_;
    std::string currentMusic_;
    bool musicLoops_ = false;
    float musicVolume_ = 1.0f;
    float soundVolume_ = 1.0f;
    int frequency_ = 44100;
    int bytesPerFrame_ = 4;
    bool paced_ = false;
    bool open_ = false;
    const MixerLibrary* mix_ = nullptr;  // set once Start has opened the library

    // The music that was started last, and the one whose end was heard (0: none).
    std::atomic<uint64_t> musicStarted_{0};
    std::atomic<uint64_t> musicEnded_{0};
    uint64_t musicRequests_ = 0;

    // Shared with the output thread.
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::function<void()>> pending_;
    uint64_t framesWritten_ = 0;
    uint64_t framesAllowed_ = 0;
    bool stopping_ = false;
};

}  // namespace engine
