#pragma once

#include <SDL_mixer.h>

#include <string>

namespace engine {

// The SDL2_mixer functions the game calls, one entry each (Mix_Init is Init).
// clang-format off
#define TAMARIND_MIX_FUNCTIONS(X) \
    X(Init) X(Quit) X(OpenAudio) X(CloseAudio) X(QuerySpec) \
    X(AllocateChannels) X(ReserveChannels) X(HookMusicFinished) X(SetPostMix) X(LoadMUS) \
    X(LoadWAV_RW) X(FreeMusic) X(FreeChunk) X(PlayMusic) X(HaltMusic) \
    X(PauseMusic) X(ResumeMusic) X(VolumeMusic) X(PlayChannelTimed) X(HaltChannel) \
    X(Pause) X(Resume) X(Volume)
// clang-format on

// SDL2_mixer's functions, opened the first time sound is wanted. The mixer and
// the codecs it links (FluidSynth, JACK, PulseAudio, libsndfile, …) are a
// sixth of the libraries the game would otherwise load and relocate at every
// start, headless ones included, though only a game with sound needs them.
// Once opened the library stays loaded until the process ends.
struct MixerLibrary {
    // The functions, or nullptr with `error` set when the library or one of
    // them is missing (the game then stays silent).
    static const MixerLibrary* Open(std::string& error);

#define TAMARIND_MIX_FIELD(name) decltype(&::Mix_##name) name;
    TAMARIND_MIX_FUNCTIONS(TAMARIND_MIX_FIELD)
#undef TAMARIND_MIX_FIELD
};

}  // namespace engine
