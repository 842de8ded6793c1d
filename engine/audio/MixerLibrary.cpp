#include "engine/audio/MixerLibrary.h"

#include "engine/runtime/LoadedLibrary.h"

namespace engine {

namespace {
// Answers the error text; empty when every function was found. A library without its
// functions is of no use; it stays loaded, as a used one would.
std::string Load(MixerLibrary& mix) {
    LoadedLibrary library("libSDL2_mixer-2.0.so.0");
    library.Bind("Mix_Init", mix.Init);
    library.Bind("Mix_Quit", mix.Quit);
    library.Bind("Mix_OpenAudio", mix.OpenAudio);
    library.Bind("Mix_CloseAudio", mix.CloseAudio);
    library.Bind("Mix_QuerySpec", mix.QuerySpec);
    library.Bind("Mix_AllocateChannels", mix.AllocateChannels);
    library.Bind("Mix_ReserveChannels", mix.ReserveChannels);
    library.Bind("Mix_HookMusicFinished", mix.HookMusicFinished);
    library.Bind("Mix_SetPostMix", mix.SetPostMix);
    library.Bind("Mix_LoadMUS", mix.LoadMUS);
    library.Bind("Mix_LoadWAV_RW", mix.LoadWAV_RW);
    library.Bind("Mix_FreeMusic", mix.FreeMusic);
    library.Bind("Mix_FreeChunk", mix.FreeChunk);
    library.Bind("Mix_PlayMusic", mix.PlayMusic);
    library.Bind("Mix_HaltMusic", mix.HaltMusic);
    library.Bind("Mix_PauseMusic", mix.PauseMusic);
    library.Bind("Mix_ResumeMusic", mix.ResumeMusic);
    library.Bind("Mix_VolumeMusic", mix.VolumeMusic);
    library.Bind("Mix_PlayChannelTimed", mix.PlayChannelTimed);
    library.Bind("Mix_HaltChannel", mix.HaltChannel);
    library.Bind("Mix_Pause", mix.Pause);
    library.Bind("Mix_Resume", mix.Resume);
    library.Bind("Mix_Volume", mix.Volume);
    return library.error();
}
}  // namespace

const MixerLibrary* MixerLibrary::Open(std::string& error) {
    return OpenLibraryOnce(&Load, error);
}

}  // namespace engine
