/*
 * Stores rasterised SVG art in a cache folder on disk and checks that it comes back unchanged,
 * that damaged and surplus entries go, and that a first frame's pictures are unpacked ahead for
 * the next run. The fixture rasterises one small SVG; a test stores it through one RasterCache and
 * looks it up through another on the same folder, which plays the later run. Writes are finished
 * by Flush() or the destructor, so one of them has to come before the files are inspected. Reports
 * of bad input are read back from the recent log, cleared just before the step under test. The
 * last test compares whole canvases instead.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "engine/log/Log.h"
#include "engine/render/Canvas.h"
#include "engine/render/RasterCache.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Stage.h"

namespace {

using engine::render::Canvas;
using engine::render::RasterCache;
namespace fs = std::filesystem;

// Rounded corners and a part-transparent circle put partly covered and blended pixels into the
// comparison. Tests make further art by appending an XML comment or a space, which changes the
// text an entry is found by but not the picture.
const std::string kSvg =
    R"(<svg xmlns="http://www.w3.org/2000/svg" width="40" height="30" viewBox="0 0 40 30">)"
    R"(<rect x="2" y="2" width="36" height="26" rx="6" fill="#e05050"/>)"
    R"(<circle cx="20" cy="15" r="9" fill="#ffd54f" fill-opacity="0.6"/></svg>)";

// The stream reads the string's bytes in place, so svg has to outlive the call. The loader leaves
// the stream open, hence the close here. The caller frees the surface; it is null when the art
// can't be rasterised.
SDL_Surface* Rasterise(const std::string& svg, int width, int height) {
    SDL_RWops* rw = SDL_RWFromConstMem(svg.data(), static_cast<int>(svg.size()));
    SDL_Surface* surface = IMG_LoadSizedSVG_RW(rw, width, height);
    SDL_RWclose(rw);
    return surface;
}

// Compares row by row through each surface's own pitch, since rows may end in padding that differs
// or holds junk. The byte count assumes four bytes a pixel. A failed ASSERT leaves this helper but
// not the test that called it.
void ExpectSamePixels(SDL_Surface* a, SDL_Surface* b) {
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->w, b->w);
    ASSERT_EQ(a->h, b->h);
    ASSERT_EQ(a->format->format, b->format->format);
    for (int y = 0; y < a->h; ++y)
        ASSERT_EQ(
            std::memcmp(static_cast<const char*>(a->pixels) + y * a->pitch,
                        static_cast<const char*>(b->pixels) + y * b->pitch, static_cast<size_t>(a->w) * 4),
            0)
            << "row " << y;
}

// Gives every test a folder named after the process, so test processes running side by side don't
// share entries, and a reference surface that the fixture owns.
class RasterCacheTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tamarind_raster_cache_" + std::to_string(::getpid()));
        // Clears what an interrupted run with the same process id may have left. The folder isn't
        // created here, so a test that writes files before a cache has run makes its own folders.
        fs::remove_all(dir_);
        raster_ = Rasterise(kSvg, 90, 60);
        // A fatal failure in SetUp skips the test body but still runs TearDown, where freeing a
        // null surface does nothing.
        ASSERT_TRUE(raster_) << IMG_GetError();
    }
    void TearDown() override {
        SDL_FreeSurface(raster_);
        fs::remove_all(dir_);
    }
    // The cache lives just for this call, so a later lookup through another cache has to come from
    // the folder, not from memory. The surface stays the caller's.
    void StoreOne(SDL_Surface* surface) {
        RasterCache cache(dir_);
        cache.Store(kSvg, 90, 60, surface);
    }  // the destructor finishes the write
    // Pixels that do not compress, so the entry holds them as they are.
    SDL_Surface* Noise() {
        SDL_Surface* noise = SDL_CreateRGBSurfaceWithFormat(0, 90, 60, 32, SDL_PIXELFORMAT_ARGB8888);
        // The fixed seed gives the same pixels on every run, and one 32-bit draw fills one ARGB
        // pixel. The caller frees the surface.
        std::mt19937 random(7);
        for (int y = 0; y < noise->h; ++y)
            for (int x = 0; x < noise->w; ++x)
                reinterpret_cast<Uint32*>(static_cast<Uint8*>(noise->pixels) + y * noise->pitch)[x] =
                    random();
        return noise;
    }

    fs::path dir_;
    SDL_Surface* raster_ = nullptr;
};

TEST_F(RasterCacheTest, AKeptPictureComesBackPixelForPixelInALaterRunAndOnlyForItsArtAndSize) {
    StoreOne(raster_);
    RasterCache later(dir_);
    SDL_Surface* found = later.Find(kSvg, 90, 60);
    ExpectSamePixels(found, raster_);
    SDL_FreeSurface(found);
    // One pixel of width is enough to miss, and so is one digit of a colour below: the art's
    // content counts, not a name.
    EXPECT_EQ(later.Find(kSvg, 91, 60), nullptr);
    std::string changed = kSvg;
    changed.replace(changed.find("#e05050"), 7, "#e05051");
    EXPECT_EQ(later.Find(changed, 90, 60), nullptr);
}

TEST_F(RasterCacheTest, ADamagedEntryIsReportedRemovedAndRebuilt) {
    // Each entry edits the stored bytes in place. The flipped bit sits halfway through what
    // follows byte 48: in a file of 1048 bytes that is byte 548. Noise keeps 90 x 60 x 4 = 21600
    // bytes of pixels from shrinking, so that spot falls among them. The huge width is 65535 in
    // little-endian order.
    const std::vector<std::pair<std::string, std::function<void(std::string&)>>> damages = {
        {"empty", [](std::string& b) { b.clear(); }},
        {"cut in half", [](std::string& b) { b.resize(b.size() / 2); }},
        {"a flipped bit in the pixels", [](std::string& b) { b[48 + (b.size() - 48) / 2] ^= 0x10; }},
        {"another magic", [](std::string& b) { b[0] = 'X'; }},
        {"a huge width", [](std::string& b) { std::memcpy(b.data() + 16, "\xff\xff\x00\x00", 4); }},
        {"a palette format",
         [](std::string& b) {
             // INDEX8 is a real SDL format, so the entry is refused although the value is a known
             // one; its pixels take one byte, not four.
             const uint32_t format = SDL_PIXELFORMAT_INDEX8;
             std::memcpy(b.data() + 24, &format, 4);
         }},
    };
    SDL_Surface* noise = Noise();
    for (const auto& [what, damage] : damages) {
        SCOPED_TRACE(what);
        StoreOne(noise);
        // This short-lived cache is asked just for the path, which depends on the folder, the art
        // and the size.
        const fs::path file = RasterCache(dir_).EntryFile(kSvg, 90, 60);
        auto bytes = engine::ReadFile(file);
        ASSERT_TRUE(bytes);
        damage(*bytes);
        std::ofstream(file, std::ios::binary | std::ios::trunc) << *bytes;

        // All the damages hit the same file name, so a line left from the round before would pass
        // for this round's report.
        engine::Log::ClearRecent();
        RasterCache cache(dir_);
        EXPECT_EQ(cache.Find(kSvg, 90, 60), nullptr);
        bool reported = false;
        for (const auto& line : engine::Log::Recent())
            reported |= line.level == engine::Log::Level::Error &&
                        line.text.find(file.filename().string()) != std::string::npos;
        EXPECT_TRUE(reported);
        EXPECT_FALSE(fs::exists(file));

        // The same cache that dropped the entry must accept a new one; the Flush puts it on disk
        // before it is looked up.
        cache.Store(kSvg, 90, 60, noise);
        cache.Flush();
        SDL_Surface* rebuilt = cache.Find(kSvg, 90, 60);
        ExpectSamePixels(rebuilt, noise);
        SDL_FreeSurface(rebuilt);
    }
    SDL_FreeSurface(noise);
}

TEST_F(RasterCacheTest, OverItsBoundTheEntriesWrittenLongestAgoGo) {
    std::vector<std::string> svgs;
    // Same pixels, different text: six separate entries of like size.
    for (int i = 0; i < 6; ++i) svgs.push_back(kSvg + "<!-- " + std::to_string(i) + " -->");
    uintmax_t entrySize = 0;
    {
        RasterCache cache(dir_);
        for (size_t i = 0; i < svgs.size(); ++i) {
            cache.Store(svgs[i], 90, 60, raster_);
            cache.Flush();
            const fs::path file = cache.EntryFile(svgs[i], 90, 60);
            entrySize = fs::file_size(file);
            // Sets the ages by hand, as files written this quickly could share a timestamp: entry
            // 0 becomes 10 hours old, entry 5 becomes 5 hours old. The Flush above makes sure the
            // file exists by now.
            fs::last_write_time(file, fs::file_time_type::clock::now() - std::chrono::hours(10 - i));
        }
    }
    RasterCache bounded(dir_, entrySize * 4);  // six entries are over it: down to three
    const std::string newest = kSvg + "<!-- new -->";
    bounded.Store(newest, 90, 60, raster_);
    bounded.Flush();
    // Entries 0 to 2, aged 10 to 8 hours, are gone. Entries 3 to 5 stay and make four with the
    // newest, the number the bound was sized for.
    for (size_t i = 0; i < svgs.size(); ++i)
        EXPECT_EQ(fs::exists(bounded.EntryFile(svgs[i], 90, 60)), i >= 3) << i;
    EXPECT_TRUE(fs::exists(bounded.EntryFile(newest, 90, 60)));
}

// A cache that reads ahead lists what its first frame found; the next one unpacks those before
// they are asked for (still there after their entries went) and frees what its first frame left.
TEST_F(RasterCacheTest, TheLastFirstFrameIsReadAheadAndThisOneListed) {
    const fs::path art = dir_ / "art";
    const std::string other = kSvg + "<!-- other -->", unused = kSvg + "<!-- unused -->";
    fs::create_directories(art / "ui");
    // The files hold exactly the strings stored below, because the list names paths while entries
    // are found by the art's text.
    std::ofstream(art / "ui" / "a.svg") << kSvg;
    std::ofstream(art / "b.svg") << other;
    std::ofstream(art / "c.svg") << unused;
    const fs::path cacheDir = dir_ / "cache";
    {
        RasterCache cache(cacheDir);
        // No list exists yet in this first run; the call gives the cache the art root that listed
        // paths are relative to.
        cache.ReadAhead(art);
        for (const auto& svg : {kSvg, other, unused}) cache.Store(svg, 90, 60, raster_);
        cache.NoteFirstFrame(art / "ui" / "a.svg", 90, 60);
        cache.NoteFirstFrame(art / "b.svg", 90, 60);
        cache.NoteFirstFrame(art / "c.svg", 90, 60);
        cache.NoteFirstFrame(art / "ui" / "a.svg", 90, 60);    // listed once
        cache.NoteFirstFrame(dir_ / "elsewhere.svg", 90, 60);  // not under the art root
        cache.EndFirstFrame();
        cache.NoteFirstFrame(art / "b.svg", 45, 30);  // after the first frame
    }
    // Lines keep the order in which pictures were first noted.
    EXPECT_EQ(engine::ReadFile(cacheDir / RasterCache::kFirstFrameFile),
              "90 60 ui/a.svg\n90 60 b.svg\n90 60 c.svg\n");

    RasterCache next(cacheDir);
    next.ReadAhead(art);
    SDL_Surface* first = next.Find(other, 90, 60);  // the read-ahead is done once a Find returns
    ExpectSamePixels(first, raster_);
    SDL_FreeSurface(first);
    // With the entry files gone, a hit below can come just from what was unpacked ahead.
    for (const auto& svg : {kSvg, other, unused}) fs::remove(next.EntryFile(svg, 90, 60));
    SDL_Surface* ahead = next.Find(kSvg, 90, 60);
    ExpectSamePixels(ahead, raster_);
    SDL_FreeSurface(ahead);
    next.EndFirstFrame();
    // This picture was read ahead but not asked for during the first frame, so ending that frame
    // freed it, and its file is gone too.
    EXPECT_EQ(next.Find(unused, 90, 60), nullptr);
}

TEST_F(RasterCacheTest, AListLineThatNamesNoPictureOfTheArtIsReportedAndSkipped) {
    const fs::path art = dir_ / "art";
    fs::create_directories(art);
    std::ofstream(art / "a.svg") << kSvg;
    // Exists on purpose: the line with ../ must be refused for leaving the art folder, not because
    // the file is missing.
    std::ofstream(dir_ / "outside.svg") << kSvg;
    // In order: a path out of the art folder, an absolute path, a zero width, an oversized width,
    // another file type, trailing words, a width that is no number and a blank line.
    const std::vector<std::string> bad = {
        "90 60 ../outside.svg", "90 60 /etc/outside.svg", "0 60 a.svg",      "99999 60 a.svg",
        "90 60 a.png",          "90 60 a.svg extra",      "ninety 60 a.svg", "",
    };
    std::string list;
    for (const auto& line : bad) list += line + "\n";
    list += "90 60 a.svg\n";
    std::ofstream(dir_ / RasterCache::kFirstFrameFile) << list;
    StoreOne(raster_);

    engine::Log::ClearRecent();
    RasterCache cache(dir_);
    cache.ReadAhead(art);
    // The added space makes this art unknown, so the lookup misses, but it waits for the worker;
    // the log is complete when it is counted.
    SDL_Surface* unlisted = cache.Find(kSvg + " ", 90, 60);  // joins the read-ahead
    EXPECT_EQ(unlisted, nullptr);
    size_t reported = 0;
    for (const auto& line : engine::Log::Recent())
        reported += line.level == engine::Log::Level::Error &&
                    line.text.find(RasterCache::kFirstFrameFile) != std::string::npos;
    // One report for each bad line, the blank one included, and none for the good line.
    EXPECT_EQ(reported, bad.size());
    fs::remove(cache.EntryFile(kSvg, 90, 60));
    SDL_Surface* ahead = cache.Find(kSvg, 90, 60);  // the good line was still read ahead
    ExpectSamePixels(ahead, raster_);
    SDL_FreeSurface(ahead);
}

// The same screen drawn with the cache empty, with it filled and without it is the same picture.
TEST_F(RasterCacheTest, ACanvasDrawsTheSamePixelsFromTheCacheAsFromTheArt) {
    auto pixels = [](const fs::path& cacheDir) {
        engine::ui::Stage stage;
        auto& back = stage.root().Add<engine::ui::Sprite>("Back");
        back.image = "location/bg_office";
        back.size = engine::ui::Stage::kCanvas;
        auto& icon = stage.root().Add<engine::ui::Sprite>("Icon");
        icon.image = "icons/mood3";
        icon.position = {100, 300};
        icon.size = {150, 150};
        auto assets = Canvas::DefaultAssets();
        assets.rasterCache = cacheDir;
        std::string error;
        auto canvas = Canvas::Offscreen(engine::ui::Stage::kCanvas, assets, error);
        EXPECT_TRUE(canvas) << error;
        std::vector<Uint32> out;
        if (!canvas) return out;
        canvas->Render(stage);
        // The cache pointer may be null. Flushing here makes the entries complete for the next
        // call, which is meant to draw from them.
        if (auto* cache = canvas->images().rasterCache()) cache->Flush();
        // Saved outside the cache folder, whose files are counted below.
        const fs::path file =
            fs::temp_directory_path() / ("tamarind_raster_" + std::to_string(::getpid()) + ".png");
        EXPECT_TRUE(canvas->SavePng(file, error)) << error;
        if (SDL_Surface* loaded = IMG_Load(file.c_str())) {
            for (int y = 0; y < loaded->h; ++y) {
                const auto* row = static_cast<const Uint8*>(loaded->pixels) + y * loaded->pitch;
                out.insert(out.end(), row,
                           row + static_cast<size_t>(loaded->w) * loaded->format->BytesPerPixel);
            }
            SDL_FreeSurface(loaded);
        }
        fs::remove(file);
        return out;
    };
    const auto plain = pixels({});
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(pixels(dir_), plain);
    // One entry for the background and one for the icon. This shows that the first cached run
    // filled the folder, so the run below really starts from a filled cache.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()), 2);
    EXPECT_EQ(pixels(dir_), plain);
}

}  // namespace
