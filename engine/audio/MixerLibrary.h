#pragma once

#include <SDL_mixer.h>

#include <string>

namespace engine {

// SDL2_mixer's functions, opened the first time sound is wanted. The mixer and
// the codecs it links (FluidSynth, JACK, PulseAudio, libsndfile, …) are a
// sixth of the libraries the game would otherwise load and relocate at every
// start, headless ones included, though only a game with sound needs them.
// Once opened the library stays loaded until the process ends.
struct MixerLibrary {
    // The functions, or nullptr with `error` set when the library or one of
    // them is missing (the game then stays silent).
    static const MixerLibrary* Open(std::string& error);

    decltype(&::Mix_Init) Init;
    decltype(&::Mix_Quit) Quit;
    decltype(&::Mix_OpenAudio) OpenAudio;
    decltype(&::Mix_CloseAudio) CloseAudio;
    decltype(&::Mix_QuerySpec) QuerySpec;
    decltype(&::Mix_AllocateChannels) AllocateChannels;
    decltype(&::Mix_ReserveChannels) ReserveChannels;
    decltype(&::Mix_HookMusicFinished) HookMusicFinished;
    decltype(&::Mix_SetPostMix) SetPostMix;
    decltype(&::Mix_LoadMUS) LoadMUS;
    decltype(&::Mix_LoadWAV_RW) LoadWAV_RW;
    decltype(&::Mix_FreeMusic) FreeMusic;
    decltype(&::Mix_FreeChunk) FreeChunk;
    decltype(&::Mix_PlayMusic) PlayMusic;
    decltype(&::Mix_HaltMusic) HaltMusic;
    decltype(&::Mix_PauseMusic) PauseMusic;
    decltype(&::Mix_ResumeMusic) ResumeMusic;
    decltype(&::Mix_VolumeMusic) VolumeMusic;
    decltype(&::Mix_PlayChannelTimed) PlayChannelTimed;
    decltype(&::Mix_HaltChannel) HaltChannel;
    decltype(&::Mix_Pause) Pause;
    decltype(&::Mix_Resume) Resume;
    decltype(&::Mix_Volume) Volume;
};

}  // namespace engine
