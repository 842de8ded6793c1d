#include "engine/render/ImageCodecs.h"

#include <dlfcn.h>

#include <mutex>

namespace engine::render {

namespace {
constexpr const char* kLibraryName = "libSDL2_image-2.0.so.0";

template <typename Function>
bool Bind(void* library, const char* name, Function& function, std::string& error) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    if (!function && error.empty()) error = std::string(kLibraryName) + " has no " + name;
    return function != nullptr;
}

// Answers the error text; empty when every function was found.
std::string OpenLibrary(ImageCodecs& img) {
    // Local: its symbols stay out of the lookups of libraries loaded later.
    void* library = dlopen(kLibraryName, RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        const char* reason = dlerror();
        return std::string("cannot load ") + kLibraryName + ": " + (reason ? reason : "not found");
    }
    std::string error;
    bool ok = true;
#define TAMARIND_BIND(name) ok = Bind(library, "IMG_" #name, img.name, error) && ok
    TAMARIND_BIND(Init);
    TAMARIND_BIND(Load);
    TAMARIND_BIND(LoadSizedSVG_RW);
    TAMARIND_BIND(SavePNG);
#undef TAMARIND_BIND
    if (ok) img.Init(IMG_INIT_PNG);
    return ok ? std::string() : error;
}
}  // namespace

const ImageCodecs* ImageCodecs::Open(std::string& error) {
    static ImageCodecs img{};
    static std::string loadError;
    static std::once_flag once;
    std::call_once(once, [] { loadError = OpenLibrary(img); });
    if (!loadError.empty()) {
        error = loadError;
        return nullptr;
    }
    return &img;
}

}  // namespace engine::render
