#pragma once

#include <SDL.h>

#include <string>

namespace engine::render {

// The SDL2 functions the game calls, one entry each (SDL_CreateWindow is CreateWindow).
// Kept as one list so a field can never be bound to another function of the same type.
// clang-format off
#define TAMARIND_SDL_FUNCTIONS(X) \
    X(AddEventWatch) X(CreateRGBSurfaceWithFormat) X(CreateRGBSurfaceWithFormatFrom) X(CreateRenderer) \
    X(CreateSoftwareRenderer) X(CreateTexture) X(CreateTextureFromSurface) X(CreateWindow) \
    X(DelEventWatch) X(Delay) X(DestroyRenderer) X(DestroyTexture) \
    X(DestroyWindow) X(FillRect) X(FreeSurface) X(GetCurrentVideoDriver) \
    X(GetError) X(GetPerformanceCounter) X(GetPerformanceFrequency) X(GetRenderTarget) \
    X(GetRendererInfo) X(GetRendererOutputSize) X(GetTextureUserData) X(GetWindowID) \
    X(GetWindowSize) X(HasIntersection) X(InitSubSystem) X(IntersectRect) \
    X(PollEvent) X(QueryTexture) X(QuitSubSystem) X(RWFromConstMem) \
    X(RWFromFile) X(RWclose) X(RenderClear) X(RenderCopyExF) \
    X(RenderCopyF) X(RenderFillRect) X(RenderFillRectF) X(RenderFlush) \
    X(RenderPresent) X(RenderReadPixels) X(RenderSetClipRect) X(SetHint) \
    X(SetRenderDrawBlendMode) X(SetRenderDrawColor) X(SetRenderTarget) X(SetTextInputRect) \
    X(SetTextureAlphaMod) X(SetTextureBlendMode) X(SetTextureColorMod) X(SetTextureScaleMode) \
    X(SetTextureUserData) X(StartTextInput) X(StopTextInput) X(free) \
    X(malloc)
// clang-format on

// SDL2's functions, opened the first time a window, a screenshot, sound or a
// rasterised picture needs them. SDL2 and what it links (X11, Wayland, D-Bus,
// PulseAudio, systemd, …) are most of what a start would otherwise load and
// relocate, though a headless run calls none of it. SDL's headers still give
// the types and macros. Once opened the library stays loaded until the process ends.
struct SdlLibrary {
    // The functions, or nullptr with `error` naming the library and the loader's
    // reason when it or one of its functions is missing.
    static const SdlLibrary* Open(std::string& error);
    // Binds every function from `soname` into `sdl`; answers the error text, empty
    // when all were found (Open's work, apart for tests of a library that lacks them).
    static std::string Load(const char* soname, SdlLibrary& sdl);

#define TAMARIND_SDL_FIELD(name) decltype(&::SDL_##name) name;
    TAMARIND_SDL_FUNCTIONS(TAMARIND_SDL_FIELD)
#undef TAMARIND_SDL_FIELD
};

// The functions, for code that holds an SDL object or follows a successful
// SdlLibrary::Open (so the library is open). Reached otherwise, it is a fault of
// the caller: logged with the loader's reason, and the process stops.
const SdlLibrary& Sdl();

}  // namespace engine::render
