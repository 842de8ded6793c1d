/*
 * Fills the struct's function pointers from libfontconfig.so.1 by expanding the header's function
 * list, so a name added to that list is both declared as a field and bound here.
 */
#include "engine/render/FontconfigLibrary.h"

#include "engine/runtime/LoadedLibrary.h"

namespace engine::render {

namespace {
std::string OpenLibrary(FontconfigLibrary& fc) {
    LoadedLibrary library("libfontconfig.so.1");
#define TAMARIND_FONTCONFIG_BIND(name) library.Bind("Fc" #name, fc.name);
    TAMARIND_FONTCONFIG_FUNCTIONS(TAMARIND_FONTCONFIG_BIND)
#undef TAMARIND_FONTCONFIG_BIND
    return library.error();
}
}  // namespace

const FontconfigLibrary* FontconfigLibrary::Open(std::string& error) {
    return OpenLibraryOnce(&OpenLibrary, error);
}

}  // namespace engine::render
