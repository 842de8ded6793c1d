#pragma once

#include <SDL_ttf.h>

#include <string>

namespace engine::render {

// The SDL2_ttf functions the game calls (TTF_OpenFontIndex is OpenFontIndex).
// clang-format off
#define TAMARIND_TTF_FUNCTIONS(X) \
    X(Init) X(WasInit) X(OpenFontIndex) X(CloseFont) X(SetFontHinting) \
    X(SetFontSize) X(SizeUTF8) X(FontLineSkip) X(RenderUTF8_Blended)
// clang-format on

// SDL2_ttf's functions (and FreeType and HarfBuzz under it), opened and
// initialised the first time a font face is opened or text measured (on any
// thread). Once opened the library stays loaded until the process ends.
struct TtfLibrary {
    // The functions, or nullptr with `error` naming the library and the loader's
    // reason when it or one of its functions is missing.
    static const TtfLibrary* Open(std::string& error);

#define TAMARIND_TTF_FIELD(name) decltype(&::TTF_##name) name;
    TAMARIND_TTF_FUNCTIONS(TAMARIND_TTF_FIELD)
#undef TAMARIND_TTF_FIELD
    decltype(&::SDL_GetError) GetError;  // SDL_ttf reports its errors through SDL's
};

// The functions, for code that holds a font or follows a successful
// TtfLibrary::Open. Reached otherwise, it is a fault of the caller: logged with
// the loader's reason, and the process stops.
const TtfLibrary& Ttf();

}  // namespace engine::render
