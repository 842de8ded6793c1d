#include "engine/render/TtfLibrary.h"

#include "engine/runtime/LoadedLibrary.h"

namespace engine::render {

namespace {
std::string OpenLibrary(TtfLibrary& ttf) {
    LoadedLibrary library("libSDL2_ttf-2.0.so.0");
#define TAMARIND_TTF_BIND(name) library.Bind("TTF_" #name, ttf.name);
    TAMARIND_TTF_FUNCTIONS(TAMARIND_TTF_BIND)
#undef TAMARIND_TTF_BIND
    library.Bind("SDL_GetError", ttf.GetError);  // from SDL2, which SDL_ttf links
    if (!library.error().empty()) return library.error();
    // Initialised here, once: threads that open faces ahead may come first.
    if (ttf.Init() != 0) return std::string("SDL_ttf: ") + ttf.GetError();
    return {};
}
}  // namespace

const TtfLibrary* TtfLibrary::Open(std::string& error) {
    return OpenLibraryOnce(&OpenLibrary, error);
}

const TtfLibrary& Ttf() {
    static const TtfLibrary& ttf = OpenedOrStop(&TtfLibrary::Open, "SDL_ttf");
    return ttf;
}

}  // namespace engine::render
