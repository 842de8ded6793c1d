#include "engine/render/SdlSubsystems.h"

#include "engine/render/SdlLibrary.h"
#include "engine/render/TtfLibrary.h"

namespace engine::render {

bool SdlSubsystems::EnsureText(std::string& error) {
    // SDL_ttf reports its errors through SDL's, so both are wanted.
    const SdlLibrary* sdl = SdlLibrary::Open(error);
    const TtfLibrary* ttf = sdl ? TtfLibrary::Open(error) : nullptr;
    if (!ttf) return false;
    if (ttf->WasInit() == 0 && ttf->Init() != 0) {
        error = std::string("SDL_ttf: ") + sdl->GetError();
        return false;
    }
    return true;
}

}  // namespace engine::render
