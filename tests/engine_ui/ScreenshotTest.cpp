#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "engine/render/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/Panel.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Stage.h"

using namespace engine::ui;
using engine::render::Canvas;

namespace {

struct Pixels {
    SDL_Surface* surface = nullptr;
    explicit Pixels(const std::filesystem::path& file) {
        if (SDL_Surface* loaded = IMG_Load(file.c_str())) {
            surface = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0);
            SDL_FreeSurface(loaded);
        }
    }
    ~Pixels() { SDL_FreeSurface(surface); }
    SDL_Color At(int x, int y) const {
        const auto* row = static_cast<const Uint8*>(surface->pixels) + y * surface->pitch;
        const Uint32 p = reinterpret_cast<const Uint32*>(row)[x];
        return {Uint8(p >> 16), Uint8(p >> 8), Uint8(p), Uint8(p >> 24)};
    }
    // Pixels in a box that pass a test.
    int Count(const Rect& box, bool (*test)(SDL_Color)) const {
        int n = 0;
        for (int y = int(box.y); y < int(box.Bottom()); ++y)
            for (int x = int(box.x); x < int(box.Right()); ++x) n += test(At(x, y)) ? 1 : 0;
        return n;
    }
};

bool Dark(SDL_Color c) {
    return c.r < 80 && c.g < 80 && c.b < 80;
}
bool Red(SDL_Color c) {
    return c.r > 160 && c.g < 80 && c.b < 80;
}
bool Yellow(SDL_Color c) {
    return c.r > 200 && c.g > 150 && c.b < 90;
}

std::filesystem::path TempPng(const char* name) {
    return std::filesystem::temp_directory_path() /
           (std::string("tamarind_") + name + "_" + std::to_string(::getpid()) + ".png");
}

// Draws the stage offscreen with the test art and writes it to a PNG.
std::filesystem::path RenderToPng(Stage& stage, const char* name) {
    Canvas::Assets assets = Canvas::DefaultAssets();
    assets.artRoot = std::filesystem::path(TAMARIND_TEST_DATA) / "ui" / "art";
    std::string error;
    auto canvas = Canvas::Offscreen(stage.canvasSize(), assets, error);
    EXPECT_TRUE(canvas) << error;
    if (!canvas) return {};
    canvas->Render(stage);
    const auto file = TempPng(name);
    EXPECT_TRUE(canvas->SavePng(file, error)) << error;
    return file;
}

}  // namespace

// The one test of real pixels: Chinese text drawn headless through the
// software renderer lands inside its label's box, in its colours, and nowhere else.
TEST(Screenshot, HeadlessFrameShowsTheDrawnTextAndArt) {
    Stage stage;
    auto& page = stage.root().Add<Panel>("Page");
    page.stretch = true;
    page.color = Color::White();
    auto& title = page.Add<Label>("Title");
    title.position = {40, 100};
    title.size = {640, 80};
    title.fontSize = 48;
    title.color = Color::Black();
    title.SetText("繁體中文[c][ff0000]紅字[/c]");
    auto& star = page.Add<Sprite>("Star");
    star.image = "star";
    star.position = {300, 600};
    star.size = {120, 120};

    const auto file = RenderToPng(stage, "screenshot");

    Pixels png(file);
    ASSERT_TRUE(png.surface);
    EXPECT_EQ(png.surface->w, 720);
    EXPECT_EQ(png.surface->h, 1280);
    // Four black characters then two red ones, 48 px each, from x = 40.
    EXPECT_GT(png.Count({40, 100, 4 * 48, 70}, Dark), 400);
    EXPECT_GT(png.Count({40 + 4 * 48, 100, 2 * 48, 70}, Red), 150);
    EXPECT_EQ(png.Count({40 + 4 * 48, 100, 2 * 48, 70}, Dark), 0);
    EXPECT_EQ(png.Count({0, 200, 720, 380}, Dark), 0);  // nothing below the line
    // The SVG star is drawn at its place, its middle filled.
    EXPECT_TRUE(Yellow(png.At(360, 660)));
    EXPECT_FALSE(Yellow(png.At(300, 600)));  // its corner stays background
    std::filesystem::remove(file);
}

// Image names can come from downloaded content: one that climbs out of the
// art folder draws nothing, even when the file it names exists.
TEST(Screenshot, ImageNamesStayInsideTheArtFolder) {
    Stage stage;
    for (const char* name : {"../outside", "/etc/outside", "star/../../outside"}) {
        auto& sprite = stage.root().Add<Sprite>(name);
        sprite.image = name;
        sprite.size = {720, 1280};
    }
    const auto file = RenderToPng(stage, "outside");
    Pixels png(file);
    ASSERT_TRUE(png.surface);
    EXPECT_EQ(png.Count({0, 0, 720, 1280}, Red), 0);
    std::filesystem::remove(file);
}
