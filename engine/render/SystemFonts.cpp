/*
 * Finds a face for a language by having fontconfig rank sans-serif faces and taking the first that
 * covers the language outright. Each call builds its own configuration, pattern and ranked set,
 * which smart pointers free in reverse order on return. `error` is passed only to the opening of
 * the library; later failures answer nothing and leave it alone.
 */
#include "engine/render/SystemFonts.h"

#include <memory>

#include "engine/render/FontconfigLibrary.h"

namespace engine::render {

namespace {
const FcChar8* Text(const std::string& s) {
    return reinterpret_cast<const FcChar8*>(s.c_str());
}

// Frees what fontconfig made, through the library's table.
struct Release {
    // unique_ptr skips its deleter for null, so a failed creation never reaches these calls.
    const FontconfigLibrary* fc;
    void operator()(FcConfig* c) const { fc->ConfigDestroy(c); }
    void operator()(FcPattern* p) const { fc->PatternDestroy(p); }
    void operator()(FcFontSet* s) const { fc->FontSetDestroy(s); }
};
template <typename T>
using Held = std::unique_ptr<T, Release>;
using Config = Held<FcConfig>;

Config LoadConfig(const FontconfigLibrary& fc, const std::vector<std::filesystem::path>& fontDirs) {
    // A configuration of its own (a few ms): fontconfig's process-wide one is never freed.
    if (fontDirs.empty()) return Config(fc.InitLoadConfigAndFonts(), {&fc});
    Config config(fc.ConfigCreate(), {&fc});
    if (!config) return config;
    for (const auto& dir : fontDirs) fc.ConfigAppFontAddDir(config.get(), Text(dir.string()));
    return config;
}
}  // namespace

std::optional<FontLibrary::Face> SystemFonts::ForLanguage(
    const std::string& language, std::string& error, const std::vector<std::filesystem::path>& fontDirs) {
    const FontconfigLibrary* fc = FontconfigLibrary::Open(error);
    if (!fc) return std::nullopt;
    Config config = LoadConfig(*fc, fontDirs);
    if (!config) return std::nullopt;
    Held<FcPattern> pattern(fc->PatternCreate(), {fc});
    if (!pattern) return std::nullopt;
    fc->PatternAddString(pattern.get(), FC_FAMILY, Text("sans-serif"));
    fc->PatternAddString(pattern.get(), FC_LANG, Text(language));
    // Fontconfig wants both substitutions done before a sort.
    fc->ConfigSubstitute(config.get(), pattern.get(), FcMatchPattern);
    fc->DefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    // FcFalse keeps faces that add no new characters; trimming could drop a full face whose
    // characters earlier partial ones already supply.
    Held<FcFontSet> fonts(fc->FontSort(config.get(), pattern.get(), FcFalse, nullptr, &result), {fc});
    if (!fonts) return std::nullopt;
    // The ranking puts near misses first when nothing fits, so coverage is checked, face by face.
    for (int i = 0; i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        FcLangSet* languages = nullptr;
        FcChar8* file = nullptr;
        int index = 0;
        // Asked for "zh-tw", a face listing only "zh-cn" compares as another territory, not as
        // equal, and is passed over.
        if (fc->PatternGetLangSet(font, FC_LANG, 0, &languages) != FcResultMatch ||
            fc->LangSetHasLang(languages, Text(language)) != FcLangEqual)
            continue;
        if (fc->PatternGetString(font, FC_FILE, 0, &file) != FcResultMatch) continue;
        // The index stays 0, the file's first face, when the pattern has none.
        fc->PatternGetInteger(font, FC_INDEX, 0, &index);
        return FontLibrary::Face{reinterpret_cast<const char*>(file), index};
    }
    return std::nullopt;
}

}  // namespace engine::render
