/*
 * Stands in for a sound output while the real one opens on a worker thread. Calls lock the shared
 * state, then go to the output once Adopt has stored it, or else change the remembered wishes that
 * Adopt replays. Adopt keeps the lock through its whole replay, so a music, volume or pause call
 * falls either before the handover or after it and is not lost in between.
 */
#include "engine/audio/OpeningAudio.h"

#include <mutex>
#include <vector>

namespace engine {

// The worker holds its own reference to the state and not `this`, so it can finish after this
// object is gone. `open` runs before Adopt takes the lock, so callers do not block while the
// device opens.
OpeningAudio::OpeningAudio(std::function<std::shared_ptr<Audio>()> open, AtEnd atEnd)
    : atEnd_(atEnd), worker_([state = state_, open = std::move(open)] { state->Adopt(open()); }) {}

OpeningAudio::~OpeningAudio() {
    if (!worker_.joinable()) return;
    if (atEnd_ == AtEnd::Close) {
        worker_.join();
        return;
    }
    // Kept until the process ends: the device is never closed, the worker finishes on its own.
    // The list is reachable and never freed, so the states stay held without counting as leaks.
    static std::mutex keptMutex;
    static auto* kept = new std::vector<std::shared_ptr<State>>();
    {
        std::lock_guard lock(keptMutex);
        kept->push_back(state_);
    }
    // A joinable thread must not be destroyed, as that ends the program. The state is in the list
    // by now, so the worker dropping its own reference does not close the output.
    worker_.detach();
}

void OpeningAudio::State::Adopt(std::shared_ptr<Audio> opened) {
    std::lock_guard lock(mutex);
    settled = true;
    if (!opened) return;
    // Volumes go first so that the music does not start at the wrong loudness.
    opened->SetMusicVolume(musicVolume);
    opened->SetSoundVolume(soundVolume);
    if (!music.empty()) opened->PlayMusic(music, loop);
    if (paused) opened->SetPaused(true);
    output = std::move(opened);
}

bool OpeningAudio::settled() const {
    std::lock_guard lock(state_->mutex);
    return state_->settled;
}

void OpeningAudio::PlayMusic(std::string_view clip, bool loop) {
    std::lock_guard lock(state_->mutex);
    if (state_->output) return state_->output->PlayMusic(clip, loop);
    state_->music = std::string(clip);
    state_->loop = loop;
}

void OpeningAudio::StopMusic() {
    std::lock_guard lock(state_->mutex);
    if (state_->output) return state_->output->StopMusic();
    state_->music.clear();
}

std::string OpeningAudio::CurrentMusic() const {
    std::lock_guard lock(state_->mutex);
    return state_->output ? state_->output->CurrentMusic() : state_->music;
}

void OpeningAudio::PlaySound(std::string_view clip) {
    std::lock_guard lock(state_->mutex);
    if (state_->output) state_->output->PlaySound(clip);
}

void OpeningAudio::SetMusicVolume(float volume) {
    std::lock_guard lock(state_->mutex);
    if (state_->output) return state_->output->SetMusicVolume(volume);
    state_->musicVolume = volume;
}

void OpeningAudio::SetSoundVolume(float volume) {
    std::lock_guard lock(state_->mutex);
    if (state_->output) return state_->output->SetSoundVolume(volume);
    state_->soundVolume = volume;
}

float OpeningAudio::MusicVolume() const {
    std::lock_guard lock(state_->mutex);
    return state_->output ? state_->output->MusicVolume() : state_->musicVolume;
}

float OpeningAudio::SoundVolume() const {
    std::lock_guard lock(state_->mutex);
    return state_->output ? state_->output->SoundVolume() : state_->soundVolume;
}

void OpeningAudio::SetPaused(bool paused) {
    std::lock_guard lock(state_->mutex);
    if (state_->output) return state_->output->SetPaused(paused);
    state_->paused = paused;
}

}  // namespace engine
