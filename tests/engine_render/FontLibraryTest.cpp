#include <SDL_ttf.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "engine/log/Log.h"
#include "engine/render/Canvas.h"
#include "engine/render/FontLibrary.h"
#include "engine/render/SdlSubsystems.h"
#include "engine/resources/Resources.h"

namespace {

using engine::render::Canvas;
using engine::render::FontLibrary;
namespace fs = std::filesystem;

class FontLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("tamarind_fonts_" + std::to_string(::getpid()));
        fs::create_directories(dir_ / "empty");
        fs::create_directories(dir_ / "broken");
        std::ofstream(dir_ / "broken" / "Broken.ttf") << "not a font";
    }
    void TearDown() override { fs::remove_all(dir_); }

    fs::path Config(const std::string& text) {
        const fs::path file = dir_ / "fonts.json";
        std::ofstream(file) << text;
        return file;
    }

    fs::path dir_;
};

// A face the game can draw Traditional Chinese with: it opens, and has glyphs
// for characters only the traditional forms use.
void ExpectTraditionalChinese(const FontLibrary::Face& face) {
    FontLibrary fonts(face);
    TTF_Font* font = fonts.Font(24);
    ASSERT_NE(font, nullptr) << face.file;
    for (char32_t c : {U'體', U'選', U'裡', U'資'})
        EXPECT_TRUE(TTF_GlyphIsProvided32(font, c))
            << face.file << " face " << face.faceIndex << " lacks U+" << std::hex << static_cast<uint32_t>(c);
}

TEST_F(FontLibraryTest, WithoutAnInstalledConfiguredFontFontconfigFindsOneForTraditionalChinese) {
    const struct {
        const char* what;
        std::string config;  // "" : no configuration file
    } cases[] = {
        {"no configuration", ""},
        {"not JSON", "{\"default\": "},
        {"no file named", R"({"default": {"faceIndex": 3}})"},
        {"the named file is not installed",
         R"({"default": {"file": "/nonexistent/Font.ttc", "faceIndex": 3}})"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path config = c.config.empty() ? dir_ / "missing.json" : Config(c.config);
        std::string error;
        auto face = FontLibrary::Find(config, error);
        ASSERT_TRUE(face) << error;
        ExpectTraditionalChinese(*face);
    }
}

TEST_F(FontLibraryTest, AnInstalledConfiguredFontIsPreferred) {
    std::string error;
    auto found = FontLibrary::Find(dir_ / "missing.json", error);
    ASSERT_TRUE(found) << error;
    // Relative to the configuration's folder, and with a face fontconfig would not choose.
    fs::create_directories(dir_ / "fonts");
    fs::create_symlink(found->file, dir_ / "fonts" / "Chosen.ttc");
    auto face =
        FontLibrary::Find(Config(R"({"default": {"file": "fonts/Chosen.ttc", "faceIndex": 7}})"), error);
    ASSERT_TRUE(face) << error;
    EXPECT_EQ(face->file, dir_ / "fonts" / "Chosen.ttc");
    EXPECT_EQ(face->faceIndex, 7);
}

TEST_F(FontLibraryTest, NoFontCoveringTraditionalChineseIsAnErrorNamingThePackage) {
    for (const char* folder : {"empty", "broken"}) {
        SCOPED_TRACE(folder);
        std::string error;
        EXPECT_FALSE(FontLibrary::Find(dir_ / "missing.json", error, {dir_ / folder}));
        EXPECT_NE(error.find("Traditional Chinese"), std::string::npos) << error;
        EXPECT_NE(error.find("fonts-noto-cjk"), std::string::npos) << error;
    }
}

TEST_F(FontLibraryTest, ACanvasWithoutAFontDoesNotOpenAndSaysWhy) {
    Canvas::Assets assets;
    assets.fontError = "no installed font covers Traditional Chinese: install fonts-noto-cjk";
    std::string error;
    EXPECT_FALSE(Canvas::Offscreen({64, 64}, assets, error));
    EXPECT_EQ(error, assets.fontError);
}

}  // namespace

namespace {

// Screens use some thirty sizes: a few faces serve them all, and a face set back to
// a size measures and draws text as a face opened at it does.
TEST(FontSizes, AFewFacesServeEverySizeAlike) {
    const auto assets = Canvas::DefaultAssets();
    ASSERT_FALSE(assets.font.file.empty()) << assets.fontError;
    std::string error;
    ASSERT_TRUE(engine::render::SdlSubsystems::EnsureText(error)) << error;
    const std::string text = "第一年九月 現金 1,200";
    const std::string unmeasured = "薪金 3,450 元";  // measured by the set-back face, not remembered
    FontLibrary fresh(assets.font);
    const float width = fresh.Width(text, 22), height = fresh.LineHeight(22);
    const float otherWidth = fresh.Width(unmeasured, 22);

    FontLibrary reused(assets.font);
    for (int size = 16; size <= 64; size += 3) EXPECT_GT(reused.Width(text, size), 0) << size;
    EXPECT_LE(reused.openFaces(), 4u);
    EXPECT_EQ(reused.Width(text, 22), width);
    EXPECT_EQ(reused.Width(unmeasured, 22), otherWidth);
    EXPECT_EQ(reused.LineHeight(22), height);
    EXPECT_GT(reused.Width(text, 64), 2 * width);
}

// Widths are remembered by size and text: measured again (also once more texts were measured than
// are remembered) they are what a library measuring each once answers.
TEST(FontSizes, RememberedWidthsKeepToTheirSizeAndText) {
    const auto assets = Canvas::DefaultAssets();
    ASSERT_FALSE(assets.font.file.empty()) << assets.fontError;
    std::string error;
    ASSERT_TRUE(engine::render::SdlSubsystems::EnsureText(error)) << error;
    const std::vector<std::pair<std::string, int>> cases = {
        {"開始", 22}, {"開始", 44}, {"開始遊戲", 22}, {"開", 22}, {"Start", 30}, {"1", 30}, {"", 30}};
    FontLibrary once(assets.font);
    std::vector<float> widths;
    for (const auto& [text, size] : cases) widths.push_back(once.Width(text, size));
    EXPECT_GT(widths[1], widths[0]);
    EXPECT_GT(widths[2], widths[0]);
    EXPECT_EQ(widths.back(), 0);

    FontLibrary remembering(assets.font);
    for (int round = 0; round < 3; ++round) {
        for (size_t i = 0; i < cases.size(); ++i)
            EXPECT_EQ(remembering.Width(cases[i].first, cases[i].second), widths[i])
                << cases[i].first << " at " << cases[i].second << ", round " << round;
        for (int n = 0; n < 5000; ++n) remembering.Width(std::to_string(n), 12);  // past what is kept
    }
}

}  // namespace

namespace {

// Faces opened on a worker and then set to the sizes asked for (more sizes than faces, so some
// are set twice) draw every glyph as faces opened at those sizes do.
TEST(FontSizes, FacesOpenedAheadDrawAsFacesOpenedAtTheirSize) {
    const auto assets = Canvas::DefaultAssets();
    ASSERT_FALSE(assets.font.file.empty()) << assets.fontError;
    std::string error;
    ASSERT_TRUE(engine::render::SdlSubsystems::EnsureText(error)) << error;
    const char* text = "第一年九月 現金 1,200「升職」";
    FontLibrary ahead(assets.font);
    ahead.OpenFacesAhead();
    for (int size : {24, 22, 36, 64, 18, 22, 48}) {
        // The worker has the font to itself until the first Font() of `ahead`.
        SDL_Surface* drawn = TTF_RenderUTF8_Blended(ahead.Font(size), text, {255, 255, 255, 255});
        FontLibrary fresh(assets.font);
        SDL_Surface* expected = TTF_RenderUTF8_Blended(fresh.Font(size), text, {255, 255, 255, 255});
        ASSERT_TRUE(expected && drawn) << size;
        ASSERT_EQ(drawn->w, expected->w) << size;
        ASSERT_EQ(drawn->h, expected->h) << size;
        for (int y = 0; y < drawn->h; ++y)
            ASSERT_EQ(std::memcmp(static_cast<const char*>(drawn->pixels) + y * drawn->pitch,
                                  static_cast<const char*>(expected->pixels) + y * expected->pitch,
                                  static_cast<size_t>(drawn->w) * 4),
                      0)
                << "size " << size << ", row " << y;
        EXPECT_EQ(ahead.LineHeight(size), fresh.LineHeight(size)) << size;
        SDL_FreeSurface(expected);
        SDL_FreeSurface(drawn);
    }
    EXPECT_LE(ahead.openFaces(), 4u);
}

}  // namespace

namespace {

void ExpectSameText(SDL_Surface* drawn, SDL_Surface* expected, const std::string& what) {
    ASSERT_TRUE(expected && drawn) << what;
    ASSERT_EQ(drawn->w, expected->w) << what;
    ASSERT_EQ(drawn->h, expected->h) << what;
    for (int y = 0; y < drawn->h; ++y)
        ASSERT_EQ(std::memcmp(static_cast<const char*>(drawn->pixels) + y * drawn->pitch,
                              static_cast<const char*>(expected->pixels) + y * expected->pitch,
                              static_cast<size_t>(drawn->w) * 4),
                  0)
            << what << ", row " << y;
}

// The texts a first frame drew are listed; the next library rasterises them on its worker as the
// frame would, hands each out once, frees the rest with the first frame's end, and skips (and
// reports) list lines that are no text at a size.
TEST(FontSizes, TheLastFirstFramesTextsAreRasterisedAheadAsTheFrameWouldDrawThem) {
    const auto assets = Canvas::DefaultAssets();
    ASSERT_FALSE(assets.font.file.empty()) << assets.fontError;
    std::string error;
    ASSERT_TRUE(engine::render::SdlSubsystems::EnsureText(error)) << error;
    const fs::path dir = fs::temp_directory_path() / ("tamarind_font_list_" + std::to_string(::getpid()));
    fs::remove_all(dir);
    const fs::path list = dir / FontLibrary::kFirstFrameTextsFile;
    {
        FontLibrary first(assets.font);
        first.OpenFacesAhead(list);
        first.NoteFirstFrameText("第一年九月 現金", 24);
        first.NoteFirstFrameText("Start", 30);
        first.NoteFirstFrameText("Start", 30);       // listed once
        first.NoteFirstFrameText("two\nlines", 20);  // not a line of the list
        first.EndFirstFrame();
        first.NoteFirstFrameText("later", 20);
    }
    EXPECT_EQ(engine::ReadFile(list), "24 第一年九月 現金\n30 Start\n");
    const std::vector<std::string> bad = {"0 zero", "abc 開始", "20 ", "20", "9999 big", "20 \xff\xfe"};
    {
        std::ofstream out(list, std::ios::app);
        for (const auto& line : bad) out << line << "\n";
    }

    engine::Log::ClearRecent();
    FontLibrary next(assets.font);
    next.OpenFacesAhead(list);
    size_t reported = 0;
    for (const auto& line : engine::Log::Recent())
        reported += line.level == engine::Log::Level::Error &&
                    line.text.find(FontLibrary::kFirstFrameTextsFile) != std::string::npos;
    EXPECT_EQ(reported, bad.size());
    FontLibrary fresh(assets.font);
    for (const auto& [text, size] :
         std::vector<std::pair<std::string, int>>{{"第一年九月 現金", 24}, {"Start", 30}}) {
        SDL_Surface* ahead = next.TakeAheadText(text, size);
        SDL_Surface* expected = TTF_RenderUTF8_Blended(fresh.Font(size), text.c_str(), {255, 255, 255, 255});
        ExpectSameText(ahead, expected, text);
        SDL_FreeSurface(ahead);
        SDL_FreeSurface(expected);
        EXPECT_EQ(next.TakeAheadText(text, size), nullptr) << text;  // handed out once
    }
    EXPECT_EQ(next.TakeAheadText("開始", 24), nullptr);
    // The face that rasterised them serves every size as before.
    for (int size : {24, 30, 22, 48, 18}) {
        SDL_Surface* drawn = TTF_RenderUTF8_Blended(next.Font(size), "開始 Start", {255, 255, 255, 255});
        SDL_Surface* expected = TTF_RenderUTF8_Blended(fresh.Font(size), "開始 Start", {255, 255, 255, 255});
        ExpectSameText(drawn, expected, "size " + std::to_string(size));
        SDL_FreeSurface(drawn);
        SDL_FreeSurface(expected);
    }
    next.EndFirstFrame();
    fs::remove_all(dir);
}

}  // namespace
