#pragma once

#include <string>

namespace engine::render {

// Brings up the SDL pieces rendering needs, once per process. Software
// rendering to a surface needs no video driver, so headless runs and tests
// work without a display.
class SdlSubsystems {
public:
    // SDL_ttf (and SDL2, which reports its errors). False with `error` set when unavailable.
    static bool EnsureText(std::string& error);
};

}  // namespace engine::render
