#include "engine/render/ImageCodecs.h"

#include "engine/runtime/LoadedLibrary.h"

namespace engine::render {

namespace {
// Answers the error text; empty when every function was found.
std::string OpenLibrary(ImageCodecs& img) {
    LoadedLibrary library("libSDL2_image-2.0.so.0");
#define TAMARIND_IMG_BIND(name) library.Bind("IMG_" #name, img.name);
    TAMARIND_IMG_FUNCTIONS(TAMARIND_IMG_BIND)
#undef TAMARIND_IMG_BIND
    if (library.error().empty()) img.Init(IMG_INIT_PNG);
    return library.error();
}
}  // namespace

const ImageCodecs* ImageCodecs::Open(std::string& error) {
    return OpenLibraryOnce(&OpenLibrary, error);
}

}  // namespace engine::render
