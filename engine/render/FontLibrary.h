#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "engine/ui/TextMeasure.h"

typedef struct _TTF_Font TTF_Font;

namespace engine::render {

// The game's font, opened at each pixel size on first use. Which font: the
// file assets/fonts/fonts.json names ({"default": {"file": ..., "faceIndex":
// n}}) when it is installed, else the one fontconfig offers for Traditional
// Chinese (Noto Sans CJK TC from fonts-noto-cjk on Debian).
class FontLibrary : public engine::ui::TextMeasure {
public:
    struct Face {
        std::filesystem::path file;
        long faceIndex = 0;
    };

    explicit FontLibrary(Face face);
    ~FontLibrary() override;
    FontLibrary(const FontLibrary&) = delete;
    FontLibrary& operator=(const FontLibrary&) = delete;

    // The configured face, else fontconfig's for Traditional Chinese (a missing or bad
    // configuration is logged). Nothing, with `error`, when no installed font covers it.
    // `fontDirs`, when given, are the only folders fontconfig searches.
    static std::optional<Face> Find(const std::filesystem::path& configFile, std::string& error,
                                    const std::vector<std::filesystem::path>& fontDirs = {});

    // Nothing when the font cannot be opened (reported once).
    TTF_Font* Font(int pixelSize);
    const Face& face() const { return face_; }

    float Width(std::string_view text, int pixelSize) override;
    float LineHeight(int pixelSize) override;

private:
    Face face_;
    std::map<int, TTF_Font*> fonts_;
    bool reported_ = false;
};

}  // namespace engine::render
