/*
 * Loads SDL2 at run time and binds its functions by name; Sdl() looks the table up once and keeps
 * the reference for later calls.
 */
#include "engine/render/SdlLibrary.h"

#include "engine/runtime/LoadedLibrary.h"

namespace engine::render {

namespace {
std::string OpenLibrary(SdlLibrary& sdl) {
    return SdlLibrary::Load("libSDL2-2.0.so.0", sdl);
}
}  // namespace

std::string SdlLibrary::Load(const char* soname, SdlLibrary& sdl) {
    LoadedLibrary library(soname);
// For PollEvent this becomes library.Bind("SDL_PollEvent", sdl.PollEvent), so symbol and field
// cannot differ.
#define TAMARIND_SDL_BIND(name) library.Bind("SDL_" #name, sdl.name);
    TAMARIND_SDL_FUNCTIONS(TAMARIND_SDL_BIND)
#undef TAMARIND_SDL_BIND
    return library.error();
}

const SdlLibrary* SdlLibrary::Open(std::string& error) {
    return OpenLibraryOnce(&OpenLibrary, error);
}

const SdlLibrary& Sdl() {
    static const SdlLibrary& sdl = OpenedOrStop(&SdlLibrary::Open, "SDL");
    return sdl;
}

}  // namespace engine::render
