#include "engine/audio/OpeningAudio.h"

namespace engine {

OpeningAudio::OpeningAudio(std::function<std::shared_ptr<Audio>()> open)
    : worker_([this, open = std::move(open)] { Adopt(open()); }) {}

OpeningAudio::~OpeningAudio() {
    if (worker_.joinable()) worker_.join();
}

void OpeningAudio::Adopt(std::shared_ptr<Audio> output) {
    std::lock_guard lock(mutex_);
    settled_ = true;
    if (!output) return;
    output->SetMusicVolume(musicVolume_);
    output->SetSoundVolume(soundVolume_);
    if (!music_.empty()) output->PlayMusic(music_, loop_);
    if (paused_) output->SetPaused(true);
    output_ = std::move(output);
}

bool OpeningAudio::settled() const {
    std::lock_guard lock(mutex_);
    return settled_;
}

void OpeningAudio::PlayMusic(std::string_view clip, bool loop) {
    std::lock_guard lock(mutex_);
    if (output_) return output_->PlayMusic(clip, loop);
    music_ = std::string(clip);
    loop_ = loop;
}

void OpeningAudio::StopMusic() {
    std::lock_guard lock(mutex_);
    if (output_) return output_->StopMusic();
    music_.clear();
}

std::string OpeningAudio::CurrentMusic() const {
    std::lock_guard lock(mutex_);
    return output_ ? output_->CurrentMusic() : music_;
}

void OpeningAudio::PlaySound(std::string_view clip) {
    std::lock_guard lock(mutex_);
    if (output_) output_->PlaySound(clip);
}

void OpeningAudio::SetMusicVolume(float volume) {
    std::lock_guard lock(mutex_);
    if (output_) return output_->SetMusicVolume(volume);
    musicVolume_ = volume;
}

void OpeningAudio::SetSoundVolume(float volume) {
    std::lock_guard lock(mutex_);
    if (output_) return output_->SetSoundVolume(volume);
    soundVolume_ = volume;
}

float OpeningAudio::MusicVolume() const {
    std::lock_guard lock(mutex_);
    return output_ ? output_->MusicVolume() : musicVolume_;
}

float OpeningAudio::SoundVolume() const {
    std::lock_guard lock(mutex_);
    return output_ ? output_->SoundVolume() : soundVolume_;
}

void OpeningAudio::SetPaused(bool paused) {
    std::lock_guard lock(mutex_);
    if (output_) return output_->SetPaused(paused);
    paused_ = paused;
}

}  // namespace engine
