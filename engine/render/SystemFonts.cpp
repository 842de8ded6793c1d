#include "engine/render/SystemFonts.h"

#include <fontconfig/fontconfig.h>

#include <memory>

namespace engine::render {

namespace {
struct ConfigRelease {
    void operator()(FcConfig* c) const { FcConfigDestroy(c); }
};
struct PatternRelease {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct FontSetRelease {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};
using Config = std::unique_ptr<FcConfig, ConfigRelease>;

const FcChar8* Text(const std::string& s) {
    return reinterpret_cast<const FcChar8*>(s.c_str());
}

Config LoadConfig(const std::vector<std::filesystem::path>& fontDirs) {
    // A configuration of its own (a few ms): fontconfig's process-wide one is never freed.
    if (fontDirs.empty()) return Config(FcInitLoadConfigAndFonts());
    Config config(FcConfigCreate());
    if (!config) return config;
    for (const auto& dir : fontDirs) FcConfigAppFontAddDir(config.get(), Text(dir.string()));
    return config;
}
}  // namespace

std::optional<FontLibrary::Face> SystemFonts::ForLanguage(
    const std::string& language, const std::vector<std::filesystem::path>& fontDirs) {
    Config config = LoadConfig(fontDirs);
    if (!config) return std::nullopt;
    std::unique_ptr<FcPattern, PatternRelease> pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, Text("sans-serif"));
    FcPatternAddString(pattern.get(), FC_LANG, Text(language));
    FcConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    std::unique_ptr<FcFontSet, FontSetRelease> fonts(
        FcFontSort(config.get(), pattern.get(), FcFalse, nullptr, &result));
    if (!fonts) return std::nullopt;
    // The ranking puts near misses first when nothing fits, so coverage is checked, face by face.
    for (int i = 0; i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        FcLangSet* languages = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetLangSet(font, FC_LANG, 0, &languages) != FcResultMatch ||
            FcLangSetHasLang(languages, Text(language)) != FcLangEqual)
            continue;
        if (FcPatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
        FcPatternGetInteger(font, FC_INDEX, 0, &index);
        return FontLibrary::Face{reinterpret_cast<const char*>(file), index};
    }
    return std::nullopt;
}

}  // namespace engine::render
