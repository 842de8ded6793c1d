#pragma once

#include <filesystem>
#include <map>
#include <string>

#include "engine/ui/TextMeasure.h"

typedef struct _TTF_Font TTF_Font;

namespace engine::render {

// The game's font, opened at each pixel size on first use. Configured by
// assets/fonts/fonts.json ({"default": {"file": ..., "faceIndex": 3}}): the
// Noto Sans CJK collection's face 3 is its Traditional Chinese cut.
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

    // The face named by a configuration file; the built-in default when the
    // file is missing or bad (reported in the log).
    static Face FaceFromConfig(const std::filesystem::path& configFile);
    static Face DefaultFace();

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
