#include "engine/render/SdlSubsystems.h"

#include <SDL.h>
#include <SDL_ttf.h>

namespace engine::render {

bool SdlSubsystems::EnsureText(std::string& error) {
    if (TTF_WasInit() == 0 && TTF_Init() != 0) {
        error = std::string("SDL_ttf: ") + TTF_GetError();
        return false;
    }
    return true;
}

}  // namespace engine::render
