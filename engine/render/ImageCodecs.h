#pragma once

#include <SDL_image.h>

#include <string>

namespace engine::render {

// SDL2_image's functions, opened the first time an image is decoded or a PNG
// written. It and its codecs (JPEG, TIFF, WebP and theirs) are libraries every
// start would otherwise load and relocate, though a first screen served from
// the raster cache decodes nothing. Once opened the library stays loaded until
// the process ends.
struct ImageCodecs {
    // The functions, or nullptr with `error` set when the library or one of
    // them is missing.
    static const ImageCodecs* Open(std::string& error);

    decltype(&::IMG_Init) Init;
    decltype(&::IMG_Load) Load;
    decltype(&::IMG_LoadSizedSVG_RW) LoadSizedSVG_RW;
    decltype(&::IMG_SavePNG) SavePNG;
};

}  // namespace engine::render
