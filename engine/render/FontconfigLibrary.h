#pragma once

#include <fontconfig/fontconfig.h>

#include <string>

namespace engine::render {

// The fontconfig functions the game calls (FcFontSort is FontSort).
// clang-format off
#define TAMARIND_FONTCONFIG_FUNCTIONS(X) \
    X(ConfigAppFontAddDir) X(ConfigCreate) X(ConfigDestroy) X(ConfigSubstitute) \
    X(DefaultSubstitute) X(FontSetDestroy) X(FontSort) X(InitLoadConfigAndFonts) \
    X(LangSetHasLang) X(PatternAddString) X(PatternCreate) X(PatternDestroy) \
    X(PatternGetInteger) X(PatternGetLangSet) X(PatternGetString)
// clang-format on

// fontconfig's functions, opened the first time the game asks which installed
// font covers its text (only when the font it names is not installed). Once
// opened the library stays loaded until the process ends.
struct FontconfigLibrary {
    // The functions, or nullptr with `error` naming the library and the loader's
    // reason when it or one of its functions is missing.
    static const FontconfigLibrary* Open(std::string& error);

#define TAMARIND_FONTCONFIG_FIELD(name) decltype(&::Fc##name) name;
    TAMARIND_FONTCONFIG_FUNCTIONS(TAMARIND_FONTCONFIG_FIELD)
#undef TAMARIND_FONTCONFIG_FIELD
};

}  // namespace engine::render
