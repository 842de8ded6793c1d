#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <map>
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
//
// A cache that reads ahead also keeps the list of the pictures its first frame drew: the next
// start unpacks them on a worker while the window opens, so its first frame only uploads them.
class RasterCache {
public:
    explicit RasterCache(std::filesystem::path folder, uintmax_t maxBytes = 64u << 20);
    ~RasterCache();  // finishes the pending writes (and keeps the first frame's list when it changed)
    RasterCache(const RasterCache&) = delete;
    RasterCache& operator=(const RasterCache&) = delete;

    // The kept pixels of `svg` drawn at width × height, as a new surface; nothing on a miss.
    SDL_Surface* Find(std::string_view svg, int width, int height);
    // Starts unpacking, on a worker, the pictures the last run's first frame drew (SVG files under
    // `artRoot`), for the Finds of this run's first frame; this run's first frame is listed in turn.
    void ReadAhead(const std::filesystem::path& artRoot);
    // Lists `svgFile` (under the read-ahead's art root) drawn at width × height in the first frame.
    void NoteFirstFrame(const std::filesystem::path& svgFile, int width, int height);
    // The first frame is over: what was read ahead and not asked for is freed, and nothing more is listed.
    void EndFirstFrame();
    static constexpr const char* kFirstFrameFile = "first-frame.txt";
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
    struct Drawn {
        std::string file;  // relative to the art root
        int width = 0;
        int height = 0;
        bool operator==(const Drawn&) const = default;
    };
    SDL_Surface* FindOnDisk(std::string_view svg, int width, int height);
    std::vector<Drawn> ReadFirstFrameList() const;
    void WriteFirstFrameList() const;
    void JoinAhead();
    void DropAhead();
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

    std::filesystem::path artRoot_;  // empty: no read-ahead, no list
    std::vector<Drawn> listed_;      // the last run's first frame
    std::vector<Drawn> drawn_;       // this run's
    bool firstFrame_ = true;
    std::thread aheadWorker_;
    std::map<std::filesystem::path, SDL_Surface*> ahead_;  // by entry file; filled by the worker
};

}  // namespace engine::render
