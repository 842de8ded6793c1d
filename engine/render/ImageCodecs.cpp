#include "engine/render/ImageCodecs.h"

#include "engine/runtime/LoadedLibrary.h"

namespace engine::render {

namespace {
// Answers the error text; empty when every function was found.
std::string OpenLibrary(ImageCodecs& img) {
    LoadedLibrary library("libSDL2_image-2.0.so.0");
    library.Bind("IMG_Init", img.Init);
    library.Bind("IMG_Load", img.Load);
    library.Bind("IMG_LoadSizedSVG_RW", img.LoadSizedSVG_RW);
    library.Bind("IMG_SavePNG", img.SavePNG);
    if (library.error().empty()) img.Init(IMG_INIT_PNG);
    return library.error();
}
}  // namespace

const ImageCodecs* ImageCodecs::Open(std::string& error) {
    return OpenLibraryOnce(&OpenLibrary, error);
}

}  // namespace engine::render
