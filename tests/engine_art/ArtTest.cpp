#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "engine/render/ImageLibrary.h"
#include "engine/resources/Resources.h"

namespace {

std::filesystem::path ArtRoot() {
    return engine::Resources::AssetsRoot() / "art";
}

// Every SVG, or those of the folders named in TAMARIND_ART_FOLDERS (for a sheet of a few).
std::vector<std::filesystem::path> AllSvgs() {
    const std::string only = std::getenv("TAMARIND_ART_FOLDERS") ? std::getenv("TAMARIND_ART_FOLDERS") : "";
    std::vector<std::filesystem::path> files;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(ArtRoot()))
        if (entry.path().extension() == ".svg" &&
            (only.empty() || only.find(entry.path().parent_path().filename().string()) != std::string::npos))
            files.push_back(entry.path());
    std::sort(files.begin(), files.end());
    return files;
}

// The share of pixels that are not fully transparent.
double Covered(SDL_Surface* s) {
    SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
    long covered = 0;
    for (int y = 0; y < argb->h; ++y) {
        const auto* row =
            reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
        for (int x = 0; x < argb->w; ++x) covered += (row[x] >> 24) != 0;
    }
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
    const int kColumns = std::max(1, 1536 / kCell);
    SDL_Surface* sheet = nullptr;
    if (sheetFile) {
        const int rows = (int(files.size()) + kColumns - 1) / kColumns;
        sheet =
            SDL_CreateRGBSurfaceWithFormat(0, kCell * kColumns, kCell * rows, 32, SDL_PIXELFORMAT_ARGB8888);
        SDL_FillRect(sheet, nullptr, SDL_MapRGB(sheet->format, 128, 128, 128));
    }
    std::map<std::string, std::filesystem::path> names;
    for (size_t i = 0; i < files.size(); ++i) {
        const auto& file = files[i];
        SCOPED_TRACE(file.string());
        auto [previous, unique] = names.emplace(file.stem().string(), file);
        EXPECT_TRUE(unique) << "two images are named '" << file.stem() << "': " << previous->second;
        EXPECT_TRUE(engine::render::ImageLibrary::IsSafeName(file.stem().string()));
        SDL_RWops* rw = SDL_RWFromFile(file.c_str(), "rb");
        ASSERT_TRUE(rw);
        SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, 0, 0);
        SDL_RWclose(rw);
        ASSERT_TRUE(s) << IMG_GetError();
        EXPECT_GT(Covered(s), 0.05) << "draws almost nothing";
        if (sheet) {
            const float scale = std::min(float(kCell) / s->w, float(kCell) / s->h);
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
    SDL_Surface* target = SDL_CreateRGBSurfaceWithFormat(0, 64, 64, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = SDL_CreateSoftwareRenderer(target);
    ASSERT_TRUE(renderer) << SDL_GetError();
    {
        engine::render::ImageLibrary images(renderer, ArtRoot());
        for (const char* name :
             {"opening01", "opening/opening01", "137", "none", "button_battle3", "complete"})
            EXPECT_TRUE(images.Texture(name, 32, 32)) << name;
        for (const char* name : {"nosuchimage", "opening", "../art/opening01"})
            EXPECT_FALSE(images.Texture(name, 32, 32)) << name;
    }
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(target);
}
