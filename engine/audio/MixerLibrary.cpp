#include "engine/audio/MixerLibrary.h"

#include "engine/runtime/LoadedLibrary.h"

namespace engine {

namespace {
// Answers the error text; empty when every function was found. A library without its
// functions is of no use; it stays loaded, as a used one would.
std::string Load(MixerLibrary& mix) {
    LoadedLibrary library("libSDL2_mixer-2.0.so.0");
#define TAMARIND_MIX_BIND(name) library.Bind("Mix_" #name, mix.name);
    TAMARIND_MIX_FUNCTIONS(TAMARIND_MIX_BIND)
#undef TAMARIND_MIX_BIND
    return library.error();
}
}  // namespace

const MixerLibrary* MixerLibrary::Open(std::string& error) {
    return OpenLibraryOnce(&Load, error);
}

}  // namespace engine
