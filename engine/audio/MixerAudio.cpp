/*
 * Turns clip names into SDL_mixer calls. A play request finds its clip in a cache, loading it on
 * first use, and passes the mixer call to Mix, which runs it at once or, when paced, queues it for
 * AfterMix on the output thread. PaceTo and AfterMix take turns through one mutex and condition
 * variable, so a paced device stops at the first buffer that reaches the game clock. Start sets
 * the library pointer the other calls rely on, and the destructor must wake a waiting output
 * thread before it touches the device.
 */
#include "engine/audio/MixerAudio.h"

#include <rapidjson/document.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>

#include "engine/audio/MixerLibrary.h"
#include "engine/audio/OpeningAudio.h"
#include "engine/log/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/render/SdlLibrary.h"
#include "engine/resources/Resources.h"
#include "engine/runtime/Runtime.h"

namespace engine {

using render::Sdl;

namespace {
// Reserved in Start, so cues asking for any free channel get 1 to 7 and cannot take it.
constexpr int kButtonChannel = 0;
constexpr int kChannels = 8;
constexpr int kBufferFrames = 1024;

// The one mixer whose music-finished hook is installed (SDL_mixer's hook has no user data).
std::atomic<MixerAudio*> hooked{nullptr};

// NaN is caught first because std::clamp would hand it back unchanged, and rounding it to an
// integer gives no defined result.
float Clamped(float volume) {
    return std::isnan(volume) ? 0.0f : std::clamp(volume, 0.0f, 1.0f);
}

// Scales 0..1 to the mixer's 0..128: 0.5 becomes 64. The clamp also matters because SDL_mixer
// takes a negative volume as a query and changes nothing.
int MixerVolume(float volume) {
    return static_cast<int>(std::lround(Clamped(volume) * MIX_MAX_VOLUME));
}

// Clip names come from layouts and content: plain names only, never a path.
bool IsPlainName(std::string_view clip) {
    // Neither a dot nor a slash passes, so the path Find builds from the name stays inside the
    // sound folder.
    return !clip.empty() && clip.size() <= 64 && std::all_of(clip.begin(), clip.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-';
    });
}
}  // namespace

std::vector<std::filesystem::path> MixerAudio::DefaultFolders() {
    // Order is priority: Find returns the first match.
    std::vector<std::filesystem::path> folders{Resources::AssetsRoot() / "sounds"};
#ifdef TAMARIND_BUILT_SOUNDS
    folders.emplace_back(TAMARIND_BUILT_SOUNDS);
#endif
    return folders;
}

std::shared_ptr<MixerAudio> MixerAudio::Open(const Settings& settings, std::string& error) {
    std::shared_ptr<MixerAudio> audio(new MixerAudio());
    if (!audio->Start(settings, error)) return nullptr;
    return audio;
}

void MixerAudio::InstallDefault(const PreferenceStore* prefs, Runtime* pacer) {
    std::shared_ptr<Audio> audio;
    if (pacer) {
        // Paced output follows the game clock from its first frame, so it is open before that frame.
        std::string error;
        auto paced = Open({DefaultFolders(), true}, error);
        if (!paced) {
            Log::Info("No sound: {}", error);
            return;
        }
        Log::Info("Sound paced by the game clock");
        // The frame callback holds only a weak reference, so replacing the output still destroys
        // it and later frames find nothing to pace.
        std::weak_ptr<MixerAudio> weak = paced;
        pacer->OnFrame(paced.get(), [weak, pacer](double) {
            if (auto output = weak.lock()) output->PaceTo(pacer->Now());
        });
        audio = std::move(paced);
    } else {
        // The window's output is the process's: the game's end does not wait to close it.
        audio = std::make_shared<OpeningAudio>(
            []() -> std::shared_ptr<Audio> {
                std::string error;
                auto output = Open(Settings(), error);
                if (!output) Log::Info("No sound: {}", error);
                return output;
            },
            OpeningAudio::AtEnd::LeaveToTheSystem);
    }
    // A volume that was never stored is left at the output's own default.
    if (prefs && prefs->HasKey("musicVol")) audio->SetMusicVolume(prefs->GetFloat("musicVol", 1.0f));
    if (prefs && prefs->HasKey("soundVol")) audio->SetSoundVolume(prefs->GetFloat("soundVol", 1.0f));
    SetCurrent(std::move(audio));
}

bool MixerAudio::PacedSoundRequested() {
    const char* value = std::getenv("TAMARIND_PACED_SOUND");
    return value && std::string_view(value) == "1";
}

// Role names ("confirm", "back") for cues, from the "aliases" of cues.json in the sound folders.
void MixerAudio::LoadAliases() {
    for (const auto& folder : folders_) {
        auto text = ReadFile(folder / "cues.json");
        if (!text) continue;
        rapidjson::Document doc;
        doc.Parse(text->c_str());
        if (doc.HasParseError() || !doc.IsObject() || !doc.HasMember("aliases") ||
            !doc["aliases"].IsObject()) {
            Log::Error("sound: {}: no readable \"aliases\" object", (folder / "cues.json").string());
            continue;
        }
        // emplace keeps an existing entry, so when two folders define the same role the earlier
        // folder wins.
        for (const auto& alias : doc["aliases"].GetObject())
            if (alias.value.IsString()) aliases_.emplace(alias.name.GetString(), alias.value.GetString());
    }
}

// Follows one step only: an alias that names another alias is not resolved further. The view
// points into aliases_ or at the caller's text.
std::string_view MixerAudio::Resolve(std::string_view clip) const {
    auto it = aliases_.find(clip);
    return it == aliases_.end() ? clip : std::string_view(it->second);
}

bool MixerAudio::Start(const Settings& settings, std::string& error) {
    folders_ = settings.folders;
    LoadAliases();
    paced_ = settings.paced;
    // The mixer's errors are SDL's, and SDL's audio is started here.
    if (!render::SdlLibrary::Open(error)) return false;
    mix_ = MixerLibrary::Open(error);
    if (!mix_) return false;
    if (Sdl().InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("audio: ") + Sdl().GetError();
        return false;
    }
    mix_->Init(MIX_INIT_OGG);
    // On failure the steps so far are undone here, because the destructor does nothing while open_
    // is false.
    if (mix_->OpenAudio(frequency_, AUDIO_S16SYS, 2, kBufferFrames) != 0) {
        error = std::string("audio device: ") + Sdl().GetError();
        mix_->Quit();
        Sdl().QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    open_ = true;
    Uint16 format = 0;
    int channels = 0;
    // The device may have opened with another rate or format than requested, and PaceTo and
    // AfterMix count in the real one.
    mix_->QuerySpec(&frequency_, &format, &channels);
    // Stereo 16-bit gives 2 * 16 / 8 = 4 bytes. The minimum of 1 keeps AfterMix from dividing by
    // zero.
    bytesPerFrame_ = std::max(1, channels * static_cast<int>(SDL_AUDIO_BITSIZE(format)) / 8);
    mix_->AllocateChannels(kChannels);
    mix_->ReserveChannels(kButtonChannel + 1);
    hooked = this;
    mix_->HookMusicFinished(&MusicFinished);
    // Comes after bytesPerFrame_ is set, since the output thread may call AfterMix from here on.
    mix_->SetPostMix(&AfterMix, this);
    return true;
}

MixerAudio::~MixerAudio() {
    if (!open_) return;  // the device never opened: Start cleaned up already
    {
        // A paced output thread may be asleep in AfterMix with the device locked. It has to be
        // released first, or the mixer calls below would wait for that lock forever.
        std::lock_guard lock(mutex_);
        stopping_ = true;
        paced_ = false;
    }
    wake_.notify_all();
    mix_->SetPostMix(nullptr, nullptr);
    mix_->HookMusicFinished(nullptr);
    hooked = nullptr;
    mix_->HaltMusic();
    mix_->HaltChannel(-1);
    for (auto& [name, music] : music_) mix_->FreeMusic(music);
    for (auto& [name, chunk] : chunks_) mix_->FreeChunk(chunk);
    mix_->CloseAudio();
    mix_->Quit();
    Sdl().QuitSubSystem(SDL_INIT_AUDIO);
}

// A paced call runs later on another thread, so it must capture its arguments by value. Clip
// pointers stay valid because the caches free them only in the destructor.
void MixerAudio::Mix(std::function<void()> call) {
    if (!paced_) return call();
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(call));
}

void MixerAudio::AfterMix(void* self, uint8_t*, int length) {
    auto* audio = static_cast<MixerAudio*>(self);
    std::unique_lock lock(audio->mutex_);
    audio->framesWritten_ += static_cast<uint64_t>(length / audio->bytesPerFrame_);
    if (!audio->paced_) return;
    // Runs on the output thread with the device locked, so the mixer calls are safe here.
    for (;;) {
        // The calls run with mutex_ held, so none of them may call Mix or PaceTo.
        auto calls = std::move(audio->pending_);
        audio->pending_.clear();
        for (auto& call : calls) call();
        // Returning lets the device go on to the next buffer. With 2205 frames allowed and buffers
        // of 1024, it returns at 1024 and 2048 and waits at 3072.
        if (audio->stopping_ || audio->framesWritten_ < audio->framesAllowed_) break;
        audio->wake_.notify_all();
        audio->wake_.wait(lock);
    }
    audio->wake_.notify_all();
}

void MixerAudio::PaceTo(double seconds) {
    if (!paced_) return;
    std::unique_lock lock(mutex_);
    // 0.05 s at 44100 Hz allows 2205 frames. Negative time counts as 0, as it would not fit the
    // unsigned count.
    framesAllowed_ = static_cast<uint64_t>(std::max(0.0, seconds) * frequency_);
    wake_.notify_all();
    // A device that stopped writing must not hang the game: give up after a while, loudly.
    const bool reached = wake_.wait_for(lock, std::chrono::seconds(10), [this] {
        // The queue must be empty too: a 60 Hz frame is 735 frames, less than one buffer, so the
        // target is often already met while new requests still wait to run.
        return stopping_ || (framesWritten_ >= framesAllowed_ && pending_.empty());
    });
    if (!reached) Log::Error("sound: the output stopped at {:.2f} s", double(framesWritten_) / frequency_);
}

// Uses only atomics, since halting music from a queued call can trigger it while AfterMix holds
// mutex_.
void MixerAudio::MusicFinished() {
    if (MixerAudio* audio = hooked) audio->musicEnded_ = audio->musicStarted_.load();
}

bool MixerAudio::Usable(std::string_view clip) {
    if (IsPlainName(clip)) return true;
    // Invalid names never enter the clip caches, so this set is what limits the log to one line
    // per name.
    if (reported_.emplace(clip).second) Log::Error("sound '{}': not a valid clip name", clip);
    return false;
}

// Folders outrank extensions: a second-choice extension in the first folder beats the first choice
// in a later one. Errors count as not found, and no match gives an empty path.
std::filesystem::path MixerAudio::Find(std::string_view clip, const char* first, const char* second) const {
    std::error_code ec;
    for (const auto& folder : folders_)
        for (const char* ext : {first, second}) {
            auto file = folder / (std::string(clip) + ext);
            if (std::filesystem::is_regular_file(file, ec)) return file;
        }
    return {};
}

Mix_Music* MixerAudio::Music(std::string_view clip) {
    if (auto it = music_.find(clip); it != music_.end()) return it->second;
    if (!Usable(clip)) return nullptr;
    Mix_Music* music = nullptr;
    if (auto file = Find(clip, ".ogg", ".wav"); file.empty())
        Log::Error("music '{}': no {}.ogg or .wav in the sound folders", clip, clip);
    else if (!(music = mix_->LoadMUS(file.c_str())))
        Log::Error("music '{}': {} cannot be read: {}", clip, file.string(), Sdl().GetError());
    // A failed load is stored as null, so a missing file is searched for and logged once, not on
    // each request.
    music_.emplace(std::string(clip), music);
    return music;
}

Mix_Chunk* MixerAudio::Chunk(std::string_view clip) {
    if (auto it = chunks_.find(clip); it != chunks_.end()) return it->second;
    if (!Usable(clip)) return nullptr;
    Mix_Chunk* chunk = nullptr;
    // Cues prefer .wav where music prefers .ogg. The final 1 in the load call makes the mixer
    // close the file handle.
    if (auto file = Find(clip, ".wav", ".ogg"); file.empty())
        Log::Error("sound '{}': no {}.wav or .ogg in the sound folders", clip, clip);
    else if (!(chunk = mix_->LoadWAV_RW(Sdl().RWFromFile(file.c_str(), "rb"), 1)))
        Log::Error("sound '{}': {} cannot be read: {}", clip, file.string(), Sdl().GetError());
    chunks_.emplace(std::string(clip), chunk);
    return chunk;
}

void MixerAudio::PlayMusic(std::string_view clip, bool loop) {
    currentMusic_ = std::string(clip);
    musicLoops_ = loop;
    // Numbers start at 1, leaving 0 for "none". They tell the end of this request from a late end
    // of an earlier one, even for the same clip.
    const uint64_t request = ++musicRequests_;
    Mix_Music* music = Music(clip);
    if (!music) {
        musicEnded_ = request;  // nothing plays
        Mix([mix = mix_] { mix->HaltMusic(); });
        return;
    }
    Mix([this, music, loop, request] {
        if (mix_->PlayMusic(music, loop ? -1 : 1) != 0) {
            Log::Error("music: {}", Sdl().GetError());
            musicEnded_ = request;
            return;
        }
        // Set only after the start succeeded, so an end heard before this still carries the
        // earlier request's number.
        musicStarted_ = request;
    });
}

void MixerAudio::StopMusic() {
    currentMusic_.clear();
    Mix([mix = mix_] { mix->HaltMusic(); });
}

std::string MixerAudio::CurrentMusic() const {
    // If track 1 ends after request 2 was made, 1 differs from 2 and the new clip is still
    // reported. Before any request both are 0, giving "". A looping track skips the check.
    if (!musicLoops_ && musicEnded_ == musicRequests_) return "";
    return currentMusic_;
}

void MixerAudio::PlaySound(std::string_view role) {
    const std::string_view clip = Resolve(role);
    Mix_Chunk* chunk = Chunk(clip);
    if (!chunk) return;
    // Tested on the resolved clip, so a role that maps to a "btn" clip also cuts off the previous
    // button cue.
    const bool button = clip.starts_with("btn");
    Mix([mix = mix_, chunk, button] {
        if (button) mix->HaltChannel(kButtonChannel);
        mix->PlayChannelTimed(button ? kButtonChannel : -1, chunk, 0, -1);
    });
}

void MixerAudio::SetMusicVolume(float volume) {
    // The clamped value is stored, so MusicVolume reports what is applied: 1.5 reads back as 1.
    musicVolume_ = Clamped(volume);
    Mix([mix = mix_, v = MixerVolume(musicVolume_)] { mix->VolumeMusic(v); });
}

void MixerAudio::SetSoundVolume(float volume) {
    soundVolume_ = Clamped(volume);
    Mix([mix = mix_, v = MixerVolume(soundVolume_)] { mix->Volume(-1, v); });
}

void MixerAudio::SetPaused(bool paused) {
    // Pauses the channels and the music, not the device: silent buffers keep coming, so PaceTo
    // still reaches its target.
    Mix([mix = mix_, paused] {
        if (paused) {
            mix->Pause(-1);
            mix->PauseMusic();
        } else {
            mix->Resume(-1);
            mix->ResumeMusic();
        }
    });
}

}  // namespace engine
