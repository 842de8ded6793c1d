#include "engine/render/SdlSubsystems.h"

#include "engine/render/SdlLibrary.h"
#include "engine/render/TtfLibrary.h"

namespace engine::render {

bool SdlSubsystems::EnsureText(std::string& error) {
    // Text is drawn through SDL's renderer, so both are wanted.
    const TtfLibrary* ttf = SdlLibrary::Open(error) ? TtfLibrary::Open(error) : nullptr;
    if (!ttf) return false;
    if (ttf->WasInit() == 0 && ttf->Init() != 0) {  // only after someone's TTF_Quit
        error = std::string("SDL_ttf: ") + ttf->GetError();
        return false;
    }
    return true;
}

}  // namespace engine::render
