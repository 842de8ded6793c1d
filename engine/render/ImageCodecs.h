#pragma once

#include <SDL_image.h>

#include <string>

namespace engine::render {

// The SDL2_image functions the game calls, one entry each (IMG_Load is Load).
#define TAMARIND_IMG_FUNCTIONS(X) X(Init) X(Load) X(LoadSizedSVG_RW) X(SavePNG)

// SDL2_image's functions, opened the first time an image is decoded or a PNG
// written. It and its codecs (JPEG, TIFF, WebP and theirs) are libraries every
// start would otherwise load and relocate, though a first screen served from
// the raster cache decodes nothing. Once opened the library stays loaded until
// the process ends.
struct ImageCodecs {
    // The functions, or nullptr with `error` set when the library or one of
    // them is missing.
    static const ImageCodecs* Open(std::string& error);

#define TAMARIND_IMG_FIELD(name) decltype(&::IMG_##name) name;
    TAMARIND_IMG_FUNCTIONS(TAMARIND_IMG_FIELD)
#undef TAMARIND_IMG_FIELD
};

}  // namespace engine::render
