#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

typedef struct SDL_Surface SDL_Surface;

namespace engine::render {

// Rasterised SVGs kept on disk, so a later start draws its first screen without
// rasterising it again (a full-screen picture takes longer to rasterise than the rest
// of the first frame). An entry is named by a hash of the SVG's bytes and the drawn
// size, and holds the pixels compressed with a checksum: a changed SVG misses, and
// an entry that is truncated, damaged or not ours is reported, removed and rebuilt.
// Entries are written on a worker (the frame that rasterised them does not wait),
// each to a temporary file renamed into place, and the folder is kept under a bound
// (the least recently written go first).
class RasterCache {
public:
    explicit RasterCache(std::filesystem::path folder, uintmax_t maxBytes = 64u << 20);
    ~RasterCache();  // finishes the pending writes
    RasterCache(const RasterCache&) = delete;
    RasterCache& operator=(const RasterCache&) = delete;

    // The kept pixels of `svg` drawn at width × height, as a new surface; nothing on a miss.
    SDL_Surface* Find(std::string_view svg, int width, int height);
    // Keeps a copy of `surface` (32 bits a pixel) as `svg` drawn at width × height.
    void Store(std::string_view svg, int width, int height, SDL_Surface* surface);
    // Waits until every stored surface is on disk.
    void Flush();

    std::filesystem::path EntryFile(std::string_view svg, int width, int height) const;
    const std::filesystem::path& folder() const { return folder_; }

private:
    struct Pending {
        std::filesystem::path file;
        std::string bytes;  // header and compressed pixels
    };
    void Write();
    void Prune();

    std::filesystem::path folder_;
    uintmax_t maxBytes_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Pending> pending_;
    bool writing_ = false;
    bool stopping_ = false;
    bool pruned_ = false;
    std::thread writer_;
};

}  // namespace engine::render
