#include "engine/audio/MixerLibrary.h"

#include <dlfcn.h>

#include <mutex>

namespace engine {

namespace {
constexpr const char* kLibraryName = "libSDL2_mixer-2.0.so.0";

template <typename Function>
bool Bind(void* library, const char* name, Function& function, std::string& error) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (!function && error.empty()) error = std::string(kLibraryName) + " has no " + name;
    return function != nullptr;
}

// Answers the error text; empty when every function was found.
std::string Load(MixerLibrary& mix) {
    // Local: its symbols stay out of the lookups of libraries loaded later.
    void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        return std::string("cannot load ") + kLibraryName + ": " + (reason ? reason : "not found");
    }
    std::string error;
    bool ok = true;
#define TAMARIND_BIND(name) ok = Bind(library, "Mix_" #name, mix.name, error) && ok
    TAMARIND_BIND(Init);
    TAMARIND_BIND(Quit);
    TAMARIND_BIND(OpenAudio);
    TAMARIND_BIND(CloseAudio);
    TAMARIND_BIND(QuerySpec);
    TAMARIND_BIND(AllocateChannels);
    TAMARIND_BIND(ReserveChannels);
    TAMARIND_BIND(HookMusicFinished);
    TAMARIND_BIND(SetPostMix);
    TAMARIND_BIND(LoadMUS);
    TAMARIND_BIND(LoadWAV_RW);
    TAMARIND_BIND(FreeMusic);
    TAMARIND_BIND(FreeChunk);
    TAMARIND_BIND(PlayMusic);
    TAMARIND_BIND(HaltMusic);
    TAMARIND_BIND(PauseMusic);
    TAMARIND_BIND(ResumeMusic);
    TAMARIND_BIND(VolumeMusic);
    TAMARIND_BIND(PlayChannelTimed);
    TAMARIND_BIND(HaltChannel);
    TAMARIND_BIND(Pause);
    TAMARIND_BIND(Resume);
    TAMARIND_BIND(Volume);
#undef TAMARIND_BIND
    // A library without its functions is of no use; it stays loaded, as a used one would.
    return ok ? std::string() : error;
}
}  // namespace

const MixerLibrary* MixerLibrary::Open(std::string& error) {
    static MixerLibrary mix{};
    static std::string loadError;
    static std::once_flag once;
    std::call_once(once, [] { loadError = Load(mix); });
    if (!loadError.empty()) {
        error = loadError;
        return nullptr;
    }
    return &mix;
}

}  // namespace engine
