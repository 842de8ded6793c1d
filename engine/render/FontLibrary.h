#pragma once

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "engine/ui/TextMeasure.h"

typedef struct _TTF_Font TTF_Font;
typedef struct SDL_Surface SDL_Surface;

namespace engine::render {

// The game's font at any pixel size. A face of a CJK font holds about 3 MB, and
// screens use some thirty sizes, so a few faces are kept open and set to the size
// asked for (text is rasterised once and kept, so sizes rarely alternate). Which font: the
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

    // Opens the few faces on a worker while this thread does other start-up work (opening a face
    // of a CJK collection reads and checks its tables: milliseconds each). The first Font() waits
    // for them and sets one to the size asked for, as it would set a face opened then. Opening
    // the font is then the worker's alone until that first call. With `firstFrameTexts`, the worker
    // also rasterises the texts that file lists (the last start's first frame) for TakeAheadText,
    // and this start's first frame is listed there in turn when the library goes.
    void OpenFacesAhead(std::filesystem::path firstFrameTexts = {});
    // The text rasterised ahead (white, as TTF_RenderUTF8_Blended draws it), now the caller's; nothing
    // when it was not listed.
    SDL_Surface* TakeAheadText(std::string_view text, int pixelSize);
    // Lists a text the first frame rasterised.
    void NoteFirstFrameText(std::string_view text, int pixelSize);
    // The first frame is over: texts rasterised ahead and not taken are freed; nothing more is listed.
    void EndFirstFrame();
    static constexpr const char* kFirstFrameTextsFile = "first-frame-texts.txt";
    // Nothing when the font cannot be opened (reported once). Valid until the next call.
    TTF_Font* Font(int pixelSize);
    // Faces open now (a few, however many sizes were used).
    size_t openFaces() const { return faces_.size(); }
    const Face& face() const { return face_; }

    float Width(std::string_view text, int pixelSize) override;
    float LineHeight(int pixelSize) override;

private:
    Face face_;
    struct OpenFace {
        TTF_Font* font = nullptr;
        int size = 0;
        uint64_t lastUse = 0;
    };
    void JoinAhead();
    void DropAheadTexts();
    std::vector<std::string> ReadTextList() const;
    void WriteTextList() const;
    TTF_Font* OpenAtSize(int pixelSize, std::string& error) const;

    std::vector<OpenFace> faces_;
    std::thread aheadWorker_;
    std::vector<TTF_Font*> ahead_;  // opened by the worker, not yet set to a size in use
    std::string aheadError_;
    std::map<int, int> lineSkips_;  // by size
    // Layouts measure the same texts again and again (each word, then the line; every frame of an
    // animation): shaping is most of a measure. Keyed by the size's bytes, then the text.
    std::unordered_map<std::string, float> widths_;
    std::string widthKey_;  // reused, so a measure found needs no allocation
    uint64_t uses_ = 0;
    bool failed_ = false;  // reported once; later calls answer nothing

    std::filesystem::path textList_;        // empty: no texts ahead, none listed
    std::vector<std::string> listedTexts_;  // keys (size's bytes, then the text) of the last first frame
    std::vector<std::string> drawnTexts_;   // this one's
    bool firstFrame_ = true;
    std::unordered_map<std::string, SDL_Surface*> aheadTexts_;  // filled by the worker
};

}  // namespace engine::render
