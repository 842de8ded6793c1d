/*
 * Holds the art folder to what the game needs of it, without opening a window. One test walks the
 * SVG files on disk, rasterises them and measures how much of each is painted, tiling them into a
 * PNG when asked. Another looks pictures up by name through an image library on a software
 * renderer. The last builds small stages, and a helper renders each offscreen, saves it as a PNG,
 * loads that again and reads one pixel. SDL surfaces are plain pointers here and are freed by
 * hand.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/render/Canvas.h"
#include "engine/render/ImageLibrary.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Stage.h"

namespace {

std::filesystem::path ArtRoot() {
    return engine::Resources::AssetsRoot() / "art";
}

// Every SVG, or those of the folders named in TAMARIND_ART_FOLDERS (for a sheet of a few).
std::vector<std::filesystem::path> AllSvgs() {
    // The value is searched as one string for the name of a file's direct parent folder, so any
    // separator works: "opening,battle" lets in both an opening and a battle folder.
    const std::string only = std::getenv("TAMARIND_ART_FOLDERS") ? std::getenv("TAMARIND_ART_FOLDERS") : "";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(ArtRoot()))
        if (entry.path().extension() == ".svg" &&
            (only.empty() || only.find(entry.path().parent_path().filename().string()) != std::string::npos))
            files.push_back(entry.path());
    // Directory iteration has no fixed order. Sorting keeps a picture's place on the sheet stable
    // and decides which of two equal names counts as the first.
    std::sort(files.begin(), files.end());
    return files;
}

// The share of pixels that are not fully transparent.
double Covered(SDL_Surface* s) {
    // After conversion the alpha is in the top eight bits of a pixel, whatever format the loader
    // chose.
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    long covered = 0;
    for (int y = 0; y < argb->h; ++y) {
        // Rows lie pitch bytes apart, which can be more than four times the width, so the step is
        // made in bytes before the cast to pixels.
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x) covered += (row[x] >> 24) != 0;
    }
    // A 64x64 picture with 1024 painted pixels gives 1024 / 4096 = 0.25.
    const double share = double(covered) / (argb->w * argb->h);
    SDL_FreeSurface(argb);
    return share;
}

}  // namespace

// Every image loads with the game's SVG loader and draws something; with
// TAMARIND_ART_SHEET=FILE.png the images are also laid out on one sheet to look at.
TEST(Art, EveryImageLoadsAndDraws) {
    const auto files = AllSvgs();
    ASSERT_FALSE(files.empty());
    const char* sheetFile = std::getenv("TAMARIND_ART_SHEET");
    // TAMARIND_ART_CELL=PIXELS draws each image larger.
    const int kCell = std::clamp(
        std::atoi(std::getenv("TAMARIND_ART_CELL") ? std::getenv("TAMARIND_ART_CELL") : "96"), 16, 720);
    // The sheet stays at most 1536 pixels wide: cells of 96 give 16 columns, cells of 720 give 2.
    const int kColumns = std::max(1, 1536 / kCell);
    SDL_Surface* sheet = nullptr;
    if (sheetFile) {
        // Rounds up so the last, partly filled row has room: 33 files in 16 columns make (33 + 15)
        // / 16 = 3 rows.
        const int rows = (int(files.size()) + kColumns - 1) / kColumns;
        sheet =
            SDL_CreateRGBSurfaceWithFormat(0, kCell * kColumns, kCell * rows, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(sheet, nullptr, SDL_MapRGB(sheet->format, 128, 128, 128));
    }
    std::map<std::string, std::filesystem::path> names;
    for (size_t i = 0; i < files.size(); ++i) {
        const auto& file = files[i];
        SCOPED_TRACE(file.string());
        // On a duplicate, emplace keeps the old entry and returns it, so the message can name the
        // file that had the stem first. Folders don't make a name distinct.
        auto [previous, unique] = names.emplace(file.stem().string(), file);
        EXPECT_TRUE(unique) << "two images are named '" << file.stem() << "': " << previous->second;
        EXPECT_TRUE(engine::render::ImageLibrary::IsSafeName(file.stem().string()));
        SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
        ASSERT_TRUE(rw);
        // Zero for both width and height asks for the size given in the SVG itself.
        SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, 0, 0);
        // The loader leaves the stream open. It is closed before the assertion, which returns from
        // the test when the load failed.
        SDL_RWclose(rw);
        ASSERT_TRUE(s) << IMG_GetError();
        EXPECT_GT(Covered(s), 0.05) << "draws almost nothing";
        if (sheet) {
            // The smaller ratio keeps the proportions: a 200x100 picture in a cell of 96 is scaled
            // by 0.48 to 96x48.
            const float scale = std::min(float(kCell) / s->w, float(kCell) / s->h);
            // Cells fill row by row: with 16 columns, picture 17 goes to column 1 of row 1, at
            // (96, 96) for cells of 96.
            SDL_Rect dst{int(i % kColumns) * kCell, int(i / kColumns) * kCell, int(s->w * scale),
                         int(s->h * scale)};
            SDL_SetSurfaceBlendMode(s, SDL_BLENDMODE_BLEND);
            SDL_BlitScaled(s, nullptr, sheet, &dst);
        }
        SDL_FreeSurface(s);
    }
    if (sheet) {
        IMG_SavePNG(sheet, sheetFile);
        SDL_FreeSurface(sheet);
    }
}

// Layouts and content name images by their plain names; the folder is the art's own order.
TEST(Art, PlainNamesAreFoundInTheirFolders) {
    // The software renderer draws into this surface, so the surface has to outlive it.
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_TRUE(renderer) << SDL_GetError();
    {
        // The inner block destroys the library while the renderer it was given still exists.
        engine::render::ImageLibrary images(renderer, ArtRoot());
        for (const char* name :
             {"opening01", "opening/opening01", "137", "none", "button_battle3", "complete"})
            EXPECT_TRUE(images.Texture(name, 32, 32)) << name;
        // An unknown name, the name of a folder and a path that climbs out with ".." must all
        // yield no texture.
        for (const char* name : {"nosuchimage", "opening", "../art/opening01"})
            EXPECT_FALSE(images.Texture(name, 32, 32)) << name;
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}

namespace {
// The colour at (x, y) of a stage drawn offscreen.
SDL_Color PixelOf(engine::ui::Stage& stage, int x, int y) {
    std::string error;
    auto canvas = engine::render::Canvas::Offscreen(engine::ui::Stage::kCanvas,
                                                    engine::render::Canvas::DefaultAssets(), error);
    EXPECT_TRUE(canvas) << error;
    if (!canvas) return {};
    canvas->Render(stage);
    // The process id keeps test processes running side by side from overwriting each other's
    // picture.
    const auto file =
        std::filesystem::temp_directory_path() / ("tamarind-art-" + std::to_string(::getpid()) + ".png");
    EXPECT_TRUE(canvas->SavePng(file, error)) << error;
    SDL_Surface* loaded = IMG_Load(file.c_str());
    std::filesystem::remove(file);
    if (!loaded) return {};
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
    SDL_FreeSurface(loaded);
    const Uint32 p =
        reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch)[x];
    SDL_FreeSurface(argb);
    return {Uint8(p >> 16), Uint8(p >> 8), Uint8(p), 255};
}
}  // namespace

// Opaque pictures are copied without blending; fading or turning one must still show what is behind.
TEST(Art, OpaquePicturesStillFadeAndTurn) {
    using namespace engine::ui;
    auto scene = [](float opacity, float rotation) {
        auto stage = std::make_unique<Stage>();
        auto& back = stage->root().Add<Panel>("Back");
        back.size = {720, 1280};
        back.color = Color::White();
        auto& picture = stage->root().Add<Sprite>("Picture");
        picture.image = "bg_office";
        picture.size = {400, 400};
        picture.pivot = {0.5f, 0.5f};
        picture.position = {360, 640};
        picture.opacity = opacity;
        picture.rotation = rotation;
        return stage;
    };
    auto solid = scene(1, 0), faded = scene(0.5f, 0), turned = scene(1, 45);
    const SDL_Color a = PixelOf(*solid, 360, 640), b = PixelOf(*faded, 360, 640);
    // A channel of 100 in the solid picture should read (100 + 255) / 2 = 177 when faded, give or
    // take 6 for rounding.
    for (auto [full, half] : {std::pair{a.r, b.r}, std::pair{a.g, b.g}, std::pair{a.b, b.b}})
        EXPECT_NEAR(half, (full + 255) / 2, 6) << "a half-faded picture is half the white behind it";
    // The turned square's bounding-box corner lies outside the picture: the white shows.
    const SDL_Color corner = PixelOf(*turned, 165, 445);
    // The unturned square starts at (160, 440), so this point would be inside it. Turned by 45
    // degrees, the square reaches about 283 from its centre, measured as |dx| + |dy|, while the
    // point is at 195 + 195 = 390.
    EXPECT_GT(corner.r + corner.g + corner.b, 3 * 240) << "a turned picture leaves its corners see-through";
}
