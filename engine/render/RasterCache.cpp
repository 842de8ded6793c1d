/*
 * Turns rasterised SVG surfaces into compressed files and back, with two worker threads beside the
 * caller's. Store copies a surface into pending_; the writer thread compresses it and renames the
 * file into place. mutex_ guards that queue together with writing_ and stopping_, and changed_
 * signals it. The read-ahead thread instead fills ahead_ without a lock, so Find, EndFirstFrame
 * and the destructor join it before they touch the map. ReadAhead has to come before
 * NoteFirstFrame, which lists nothing until artRoot_ is set.
 */
#include "engine/render/RasterCache.h"

#include <fmt/format.h>
#include <unistd.h>
#include <zstd.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "engine/log/Log.h"
#include "engine/render/SdlLibrary.h"
#include "engine/resources/Resources.h"

namespace engine::render {

namespace {
namespace fs = std::filesystem;

// Header is written as raw memory, so a change to its layout needs a new value here, or entries in
// the old layout would be misread.
constexpr char kMagic[8] = {'T', 'M', 'R', 'R', 'A', 'S', 'T', '1'};
// Bounds both sides of a picture, so the unpacked rows take at most 4096 × 4096 × 4 bytes = 64
// MiB.
constexpr int kMaxSide = 4096;
constexpr int kLevel = 3;
constexpr size_t kMaxListed = 32;

// What an entry starts with; the compressed rows (4 bytes a pixel, no padding) follow.
struct Header {
    char magic[8];
    uint32_t askedWidth;  // the size asked for (the rasteriser may round the picture's own)
    uint32_t askedHeight;
    uint32_t width;
    uint32_t height;
    uint32_t format;  // SDL_PixelFormatEnum of the rows
    // Fills the gap before the 64-bit fields: 8 bytes of magic and six 32-bit fields put svgHash
    // at offset 32, so the struct has no padding and takes 48 bytes.
    uint32_t reserved;
    uint64_t svgHash;
    uint64_t svgSize;
};

uint64_t Fnv1a(std::string_view bytes) {
    uint64_t hash = 14695981039346656037ull;
    for (unsigned char c : bytes) hash = (hash ^ c) * 1099511628211ull;
    return hash;
}

// A listed file: a plain relative path to an SVG below the art root (the list lies in a folder
// of the player's, so it names nothing else).
bool IsListableFile(const std::string& file) {
    // ".." is refused anywhere, even inside a name such as "a..svg". A leading '/' is refused
    // because joining an absolute path to artRoot_ would replace the root.
    if (file.empty() || file.size() > 200 || file.front() == '/' || file.find("..") != std::string::npos ||
        !file.ends_with(".svg"))
        return false;
    return std::all_of(file.begin(), file.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' ||
               c == '-' || c == '/' || c == '.';
    });
}

// Both sizes are tested because they can differ: SDL_PIXELFORMAT_XRGB8888 takes 4 bytes a pixel
// but counts 24 bits, and so is refused.
bool Has32BitPixels(uint32_t format) {
    return SDL_BITSPERPIXEL(format) == 32 && SDL_BYTESPERPIXEL(format) == 4 &&
           !SDL_ISPIXELFORMAT_INDEXED(format);
}
}  // namespace

RasterCache::RasterCache(fs::path folder, uintmax_t maxBytes)
    : folder_(std::move(folder)), maxBytes_(maxBytes) {}

// The read-ahead worker is joined first since it reads listed_ and fills ahead_. The list is
// rewritten only when it differs, and a new order counts as a difference.
RasterCache::~RasterCache() {
    JoinAhead();
    DropAhead();
    if (!artRoot_.empty() && !drawn_.empty() && drawn_ != listed_) WriteFirstFrameList();
    {
        // Set under the lock so that the writer cannot check its condition, miss the change and
        // then sleep through the notification. The writer empties pending_ before it returns.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (writer_.joinable()) writer_.join();
}

fs::path RasterCache::EntryFile(std::string_view svg, int width, int height) const {
    return folder_ / fmt::format("{:016x}-{}x{}.zst", Fnv1a(svg), width, height);
}

SDL_Surface* RasterCache::Find(std::string_view svg, int width, int height) {
    // During the first frame this waits for the whole read-ahead, even if the picture wanted is
    // already unpacked.
    if (firstFrame_) JoinAhead();
    if (!ahead_.empty())
        if (auto it = ahead_.find(EntryFile(svg, width, height)); it != ahead_.end()) {
            // Ownership moves to the caller, so a second Find of the same picture reads the disk.
            SDL_Surface* surface = it->second;
            ahead_.erase(it);
            return surface;
        }
    return FindOnDisk(svg, width, height);
}

void RasterCache::ReadAhead(const fs::path& artRoot) {
    // Works once: a second call finds artRoot_ set. The root is kept even when the list is empty,
    // as NoteFirstFrame needs it to build the first list.
    if (!artRoot_.empty() || artRoot.empty()) return;
    artRoot_ = artRoot;
    listed_ = ReadFirstFrameList();
    if (listed_.empty()) return;
    // The worker alone touches ahead_ until it is joined.
    aheadWorker_ = std::thread([this] {
        std::string error;
        if (!SdlLibrary::Open(error)) return;  // the frame reports it
        for (const Drawn& drawn : listed_) {
            // Entries are keyed by the SVG's bytes, so a picture edited since the last run misses
            // here and is left to the frame.
            auto bytes = engine::ReadFile(artRoot_ / drawn.file);
            if (!bytes) continue;
            if (SDL_Surface* surface = FindOnDisk(*bytes, drawn.width, drawn.height))
                ahead_.emplace(EntryFile(*bytes, drawn.width, drawn.height), surface);
        }
    });
}

void RasterCache::NoteFirstFrame(const fs::path& svgFile, int width, int height) {
    if (artRoot_.empty() || !firstFrame_ || drawn_.size() >= kMaxListed) return;
    // A file outside the root yields a path with "..", which IsListableFile refuses.
    const std::string file = svgFile.lexically_relative(artRoot_).generic_string();
    if (!IsListableFile(file)) return;
    Drawn drawn{file, width, height};
    if (std::find(drawn_.begin(), drawn_.end(), drawn) == drawn_.end()) drawn_.push_back(std::move(drawn));
}

void RasterCache::EndFirstFrame() {
    if (!firstFrame_) return;
    firstFrame_ = false;
    JoinAhead();
    DropAhead();
}

void RasterCache::JoinAhead() {
    if (aheadWorker_.joinable()) aheadWorker_.join();
}

void RasterCache::DropAhead() {
    for (auto& [file, surface] : ahead_) Sdl().FreeSurface(surface);
    ahead_.clear();
}

// One line a picture: "WIDTH HEIGHT FILE". A line that is not is reported and skipped.
std::vector<RasterCache::Drawn> RasterCache::ReadFirstFrameList() const {
    std::vector<Drawn> list;
    const fs::path file = folder_ / kFirstFrameFile;
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return list;
    auto text = engine::ReadFile(file);
    if (!text) return list;
    std::istringstream lines(*text);
    std::string line;
    for (int number = 1; std::getline(lines, line) && list.size() < kMaxListed; ++number) {
        std::istringstream fields(line);
        Drawn drawn;
        std::string rest;
        // "800 600 ui/a.svg" passes; a fourth field makes the read of `rest` succeed and the line
        // is skipped. Skipped lines do not count towards kMaxListed.
        if (!(fields >> drawn.width >> drawn.height >> drawn.file) || (fields >> rest) || drawn.width < 1 ||
            drawn.height < 1 || drawn.width > kMaxSide || drawn.height > kMaxSide ||
            !IsListableFile(drawn.file)) {
            engine::Log::Error("art cache: {} line {}: not \"WIDTH HEIGHT FILE.svg\"; skipped", file.string(),
                               number);
            continue;
        }
        list.push_back(std::move(drawn));
    }
    return list;
}

void RasterCache::WriteFirstFrameList() const {
    std::string text;
    for (const Drawn& drawn : drawn_)
        text += fmt::format("{} {} {}\n", drawn.width, drawn.height, drawn.file);
    std::error_code ec;
    fs::create_directories(folder_, ec);
    const fs::path file = folder_ / kFirstFrameFile;
    // The process id keeps two running games from writing the same temporary file.
    const fs::path temp = file.string() + fmt::format(".{}.tmp", ::getpid());
    std::ofstream out(temp, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    // Tested after close, which flushes, so a write that fails only then is caught as well.
    if (out) fs::rename(temp, file, ec);
    if (!out || ec) {
        engine::Log::Error("art cache: cannot write {}{}", file.string(),
                           ec ? ": " + ec.message() : std::string());
        fs::remove(temp, ec);
    }
}

SDL_Surface* RasterCache::FindOnDisk(std::string_view svg, int width, int height) {
    const fs::path file = EntryFile(svg, width, height);
    std::error_code ec;
    if (!fs::is_regular_file(file, ec)) return nullptr;
    const auto problem = [&](const std::string& what) -> SDL_Surface* {
        engine::Log::Error("art cache: {}: {}; rasterised again", file.string(), what);
        // Removing the entry turns a bad file into a plain miss: the caller rasterises and can
        // Store a fresh one.
        fs::remove(file, ec);
        return nullptr;
    };
    auto bytes = engine::ReadFile(file);
    if (!bytes) return problem("cannot be read");
    Header header;
    if (bytes->size() < sizeof header) return problem("shorter than its header");
    std::memcpy(&header, bytes->data(), sizeof header);
    if (std::memcmp(header.magic, kMagic, sizeof kMagic) != 0) return problem("not a cached picture");
    // The file name carries only the hash and the size asked for; svgSize also tells apart SVGs of
    // different length that share a hash.
    if (header.askedWidth != static_cast<uint32_t>(width) ||
        header.askedHeight != static_cast<uint32_t>(height) || header.svgHash != Fnv1a(svg) ||
        header.svgSize != svg.size())
        return problem("made from other art");
    if (header.width < 1 || header.height < 1 || header.width > kMaxSide || header.height > kMaxSide ||
        !Has32BitPixels(header.format))
        return problem("not a picture this game draws");
    width = static_cast<int>(header.width);
    height = static_cast<int>(header.height);
    const size_t rowBytes = static_cast<size_t>(width) * 4, size = rowBytes * static_cast<size_t>(height);
    const char* frame = bytes->data() + sizeof header;
    const size_t frameSize = bytes->size() - sizeof header;
    // Checked before allocating. zstd's "unknown" and "error" answers are values near 2^64, so
    // they fail here as well.
    if (ZSTD_getFrameContentSize(frame, frameSize) != size) return problem("holds a picture of another size");
    // The rows are unpacked straight into memory the surface then owns: SDL would first clear
    // pixels the unpacking overwrites anyway (a few megabytes on the first frame).
    void* pixels = Sdl().malloc(size);
    // Lack of memory says nothing about the entry, so it stays on disk.
    if (!pixels) return nullptr;
    // Also verifies the checksum Write asked for, so altered pixels come back as an error.
    const size_t got = ZSTD_decompress(pixels, size, frame, frameSize);
    if (ZSTD_isError(got) || got != size) {
        Sdl().free(pixels);
        return problem(ZSTD_isError(got) ? ZSTD_getErrorName(got) : "truncated");
    }
    // Until the flag below is cleared the buffer is still this function's to free. It has to come
    // from SDL's own malloc, as SDL_FreeSurface will release it.
    SDL_Surface* surface = Sdl().CreateRGBSurfaceWithFormatFrom(pixels, width, height, 32,
                                                                static_cast<int>(rowBytes), header.format);
    if (!surface) {
        Sdl().free(pixels);
        return nullptr;
    }
    surface->flags &= ~static_cast<Uint32>(SDL_PREALLOC);  // SDL_FreeSurface frees the pixels with SDL_free
    return surface;
}

void RasterCache::Store(std::string_view svg, int width, int height, SDL_Surface* surface) {
    if (!surface || !Has32BitPixels(surface->format->format) || surface->w < 1 || surface->h < 1 ||
        surface->w > kMaxSide || surface->h > kMaxSide)
        return;
    Header header{};
    std::memcpy(header.magic, kMagic, sizeof kMagic);
    header.askedWidth = static_cast<uint32_t>(width);
    header.askedHeight = static_cast<uint32_t>(height);
    header.width = static_cast<uint32_t>(surface->w);
    header.height = static_cast<uint32_t>(surface->h);
    header.format = surface->format->format;
    header.svgHash = Fnv1a(svg);
    header.svgSize = svg.size();
    const size_t rowBytes = static_cast<size_t>(surface->w) * 4;
    Pending entry{EntryFile(svg, width, height), std::string()};
    // Holds raw rows at this point; Write compresses them. The copy leaves the surface with the
    // caller, who may free it on return.
    entry.bytes.resize(sizeof header + rowBytes * static_cast<size_t>(surface->h));
    std::memcpy(entry.bytes.data(), &header, sizeof header);
    // Row by row, because pitch may exceed 4 bytes a pixel and that padding must not be stored.
    for (int y = 0; y < surface->h; ++y)
        std::memcpy(entry.bytes.data() + sizeof header + static_cast<size_t>(y) * rowBytes,
                    static_cast<const char*>(surface->pixels) + static_cast<size_t>(y) * surface->pitch,
                    rowBytes);
    {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(entry));
        if (!writer_.joinable()) writer_ = std::thread([this] { Write(); });
    }
    // The writer and Flush wait on the same condition variable, so waking just one could pick the
    // wrong one.
    changed_.notify_all();
}

void RasterCache::Flush() {
    std::unique_lock lock(mutex_);
    // writing_ covers the entry already taken off the queue. A write that failed ends the wait
    // too.
    changed_.wait(lock, [this] { return pending_.empty() && !writing_; });
}

void RasterCache::Write() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return stopping_ || !pending_.empty(); });
        if (pending_.empty()) return;  // stopping with nothing left
        Pending entry = std::move(pending_.front());
        pending_.pop_front();
        // Set in the same locked step as the pop, so Flush never sees an empty queue while an
        // entry is still in hand.
        writing_ = true;
        lock.unlock();
        // Runs once per cache, before its first write and outside the lock, so Store is not held
        // up by the directory scan.
        if (!pruned_) Prune();
        pruned_ = true;
        // The pixels are compressed here, off the frame that made them.
        const size_t rawSize = entry.bytes.size() - sizeof(Header);
        // ZSTD_compressBound is the worst case, so the compression cannot run out of room; the
        // string is cut to the real size afterwards.
        std::string out(sizeof(Header) + ZSTD_compressBound(rawSize), '\0');
        std::memcpy(out.data(), entry.bytes.data(), sizeof(Header));
        ZSTD_CCtx* context = ZSTD_createCCtx();
        ZSTD_CCtx_setParameter(context, ZSTD_c_compressionLevel, kLevel);
        ZSTD_CCtx_setParameter(context, ZSTD_c_checksumFlag, 1);
        const size_t packed =
            ZSTD_compress2(context, out.data() + sizeof(Header), out.size() - sizeof(Header),
                           entry.bytes.data() + sizeof(Header), rawSize);
        ZSTD_freeCCtx(context);
        std::error_code ec;
        if (!ZSTD_isError(packed)) {
            out.resize(sizeof(Header) + packed);
            fs::create_directories(folder_, ec);
            const fs::path temp = entry.file.string() + fmt::format(".{}.tmp", ::getpid());
            std::ofstream file(temp, std::ios::binary | std::ios::trunc);
            file.write(out.data(), static_cast<std::streamsize>(out.size()));
            file.close();
            if (file) fs::rename(temp, entry.file, ec);
            if (!file || ec) {
                engine::Log::Error("art cache: cannot write {}{}", entry.file.string(),
                                   ec ? ": " + ec.message() : std::string());
                fs::remove(temp, ec);
            }
        }
        lock.lock();
        writing_ = false;
        changed_.notify_all();
    }
}

// Over the bound, the entries written longest ago go until a quarter of it is free.
void RasterCache::Prune() {
    std::error_code ec;
    std::vector<std::pair<fs::file_time_type, fs::directory_entry>> entries;
    uintmax_t total = 0;
    // A folder not created yet gives no entries and a total of 0.
    for (const auto& entry : fs::directory_iterator(folder_, ec)) {
        if (!entry.is_regular_file(ec)) continue;
        total += entry.file_size(ec);
        entries.emplace_back(entry.last_write_time(ec), entry);
    }
    if (total <= maxBytes_) return;
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (const auto& [time, entry] : entries) {
        // With the default bound, removal starts above 64 MiB and stops at 48 MiB or less.
        if (total <= maxBytes_ / 4 * 3) break;
        // The minimum keeps the unsigned total from wrapping: a failed size query answers the
        // largest uintmax_t, which becomes the whole total and ends the loop.
        total -= std::min(total, entry.file_size(ec));
        fs::remove(entry.path(), ec);
    }
}

}  // namespace engine::render
