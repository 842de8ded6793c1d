#pragma once

#include <cstdint>
#include <filesystem>
#include <future>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <tuple>

#include "engine/render/RasterCache.h"

typedef struct SDL_Renderer SDL_Renderer;
typedef struct SDL_Texture SDL_Texture;

namespace engine::render {

// Images by name: "demo/star" is <art>/demo/star.svg, else <art>/demo/star.png;
// a name without a folder ("opening01") is also found in any folder below <art>.
// An SVG is rasterised once per drawn size and kept; a PNG is loaded once and
// scaled when drawn. The kept pixels are bounded (a full-screen picture is
// 3.5 MB): past the bound the least recently drawn go, never one drawn in the
// current frame. Names come from layouts and content, so only plain
// relative names are looked up (no "..", no absolute paths).
class ImageLibrary {
public:
    // With `rasterCache`, rasterised SVGs are also kept in that folder for later runs.
    ImageLibrary(SDL_Renderer* renderer, std::filesystem::path artRoot,
                 std::filesystem::path rasterCache = {});
    // With a cache made (and perhaps reading ahead) beforehand.
    ImageLibrary(SDL_Renderer* renderer, std::filesystem::path artRoot, std::unique_ptr<RasterCache> cache);
    ~ImageLibrary();
    ImageLibrary(const ImageLibrary&) = delete;
    ImageLibrary& operator=(const ImageLibrary&) = delete;

    // Starts a frame. What this frame and the one before drew stays; over the bounds, older
    // pictures go now.
    void BeginFrame();
    // The texture to draw at width × height pixels; nothing (reported once per name) when there is none.
    SDL_Texture* Texture(const std::string& name, int width, int height);
    size_t keptBytes() const { return bytes_; }
    static constexpr size_t kMaxBytes = 24u << 20;
    static bool IsSafeName(const std::string& name);
    // Whether the texture has no see-through pixel (a full-screen background): drawn unfaded and
    // unrotated it can be copied without blending, which the software renderer does far faster.
    static bool IsOpaque(SDL_Texture* texture);
    // Drops every texture (sizes of a previous window, images changed on disk).
    void Clear();
    // Counts the times textures were freed (a freed texture's address may be reused).
    uint64_t drops() const { return drops_; }
    RasterCache* rasterCache() const { return cache_.get(); }

private:
    struct Cached {
        SDL_Texture* texture = nullptr;
        uint64_t lastUse = 0;
        size_t bytes = 0;
    };
    SDL_Texture* Load(const std::string& name, int width, int height, bool& scalable);
    void Evict();
    using NameIndex = std::map<std::string, std::filesystem::path>;
    // Every image under the art folder by its file name without extension.
    const NameIndex& ByBaseName();
    static NameIndex IndexFolder(const std::filesystem::path& root);

    SDL_Renderer* renderer_;
    std::filesystem::path root_;
    std::map<std::tuple<std::string, int, int>, Cached> textures_;
    std::set<std::string> pngs_;     // names whose one texture serves every size
    std::set<std::string> missing_;  // reported once
    std::optional<NameIndex> byBaseName_;
    // The first screen's pictures are named without their folder: the walk of the art folders
    // starts on a worker when the library is made and is joined at the first such name.
    std::future<NameIndex> byBaseNameAhead_;
    std::unique_ptr<RasterCache> cache_;
    uint64_t uses_ = 0;
    uint64_t drops_ = 0;
    uint64_t previousFrameStart_ = 0;
    uint64_t frameStart_ = 0;
    uint64_t frames_ = 0;
    size_t bytes_ = 0;
};

}  // namespace engine::render
