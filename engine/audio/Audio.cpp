/*
 * Keeps the process-wide output in a function-local static that starts as silence, so Current has
 * an object to return from the first call; SetCurrent replaces the handle and turns nullptr into a
 * new SilentAudio.
 */
#include "engine/audio/Audio.h"

namespace engine {

namespace {
std::shared_ptr<Audio>& Installed() {
    static std::shared_ptr<Audio> audio = std::make_shared<SilentAudio>();
    return audio;
}
}  // namespace

Audio& Audio::Current() {
    return *Installed();
}

void Audio::SetCurrent(std::shared_ptr<Audio> audio) {
    Installed() = audio ? std::move(audio) : std::make_shared<SilentAudio>();
}

void SilentAudio::PlayMusic(std::string_view clip, bool loop) {
    music_ = std::string(clip);
    loop_ = loop;
}

void SilentAudio::PlaySound(std::string_view clip) {
    lastSound_ = std::string(clip);
    ++soundsPlayed_;
}

}  // namespace engine
