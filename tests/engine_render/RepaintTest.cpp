/*
 * Renders a stage on an offscreen canvas, changes one thing, renders again on the same canvas and
 * compares the result with a second canvas that has drawn nothing before. Both canvases draw the
 * same stage, so a difference comes from what the first one kept between frames. Pictures are read
 * back through a temporary PNG. Equal pixels alone would not show that work was saved, so the
 * tests also read the canvas's counts of repainted pixels, rasterised texts and kept picture
 * bytes, which have to be read right after the Render they are about.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "engine/render/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/Panel.h"
#include "engine/ui/ProgressBar.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Stage.h"

// A frame repaints only where it differs from the one before. These tests hold the
// repainted frame to a frame drawn from scratch, pixel for pixel.
namespace {

using namespace engine::ui;
using engine::render::Canvas;

// A screen with what makes partial repaints hard: an opaque background, translucent
// panels, text, scaled text, a turned and a mirrored picture, a part-filled picture, a bar
// and a clipping scroll view.
std::unique_ptr<Stage> Screen() {
    // The changes further down find these nodes by name and parent, as in "Card/Cash", so renaming
    // or moving one here means changing its path there too.
    auto stage = std::make_unique<Stage>();
    Node& root = stage->root();
    auto& back = root.Add<Sprite>("Back");
    back.image = "location/bg_office";
    back.size = Stage::kCanvas;
    auto& card = root.Add<Panel>("Card");
    card.position = {60, 200};
    card.size = {600, 420};
    card.color = Color::FromHex("#203040c0").value();
    auto& cash = card.Add<Label>("Cash");
    cash.position = {24, 24};
    cash.size = {400, 60};
    cash.fontSize = 36;
    cash.SetText("現金 [c][ffd54f]1,200[/c]");
    auto& bar = card.Add<ProgressBar>("Bar");
    bar.position = {24, 120};
    bar.size = {500, 24};
    bar.backColor = Color::FromHex("#000000").value();
    bar.fillColor = Color::FromHex("#e05050").value();
    bar.SetValue(0.4f);
    auto& zoom = root.Add<Node>("Zoom");
    // The scale sits on the parent, so the label's own 400 by 50 box covers 520 by 65 pixels on
    // the canvas. A repaint that took the unscaled size would leave part of the old text behind.
    zoom.position = {80, 700};
    zoom.scale = {1.3f, 1.3f};
    auto& big = zoom.Add<Label>("Big");
    big.size = {400, 50};
    big.SetText("第一年九月");
    auto& turned = root.Add<Sprite>("Turned");
    turned.image = "icons/mood3";
    turned.position = {520, 860};
    turned.size = {120, 120};
    // Turned about its middle, the 120 pixel square needs an upright box of about 164 pixels at 30
    // degrees (120 x (0.866 + 0.5)), so its painted area reaches beyond its own size.
    turned.pivot = {0.5f, 0.5f};
    turned.rotation = 30;
    auto& mirrored = root.Add<Sprite>("Mirrored");
    mirrored.image = "icons/fitness4";
    mirrored.position = {80, 900};
    mirrored.size = {96, 96};
    mirrored.flipX = true;
    auto& half = root.Add<Sprite>("Half");
    half.image = "icons/fitness4";
    half.position = {240, 900};
    half.size = {96, 96};
    half.fill = 0.5f;
    auto& scroll = root.Add<ScrollView>("Scroll");
    scroll.position = {60, 1040};
    scroll.size = {600, 160};
    // Rows are 60 apart and the last ends at 5 x 60 + 56 = 356, well past the view's 160. Rows 0
    // and 1 fit whole, row 2 (120 to 176) is cut by the edge and the rest start out of sight.
    for (int i = 0; i < 6; ++i) {
        auto& row = scroll.Add<Label>("Row" + std::to_string(i));
        row.position = {0, i * 60.f};
        row.size = {600, 56};
        row.SetText("第 " + std::to_string(i) + " 行：[c][80ff80]+" + std::to_string(i * 7) + "[/c]");
    }
    return stage;
}

// Each call gives a canvas with no earlier frame, which is what makes it usable as the reference.
// A failure is reported here and returns null.
std::unique_ptr<Canvas> MakeCanvas() {
    std::string error;
    auto canvas = Canvas::Offscreen(Stage::kCanvas, Canvas::DefaultAssets(), error);
    EXPECT_TRUE(canvas) << error;
    return canvas;
}

// The canvas as drawn, one ARGB word per pixel.
std::vector<Uint32> Pixels(Canvas& canvas) {
    // Each call writes, loads and removes the file, so two canvases can be read one after the
    // other under the same name.
    const auto file =
        std::filesystem::temp_directory_path() / ("tamarind_repaint_" + std::to_string(::getpid()) + ".png");
    std::string error;
    EXPECT_TRUE(canvas.SavePng(file, error)) << error;
    std::vector<Uint32> out;
    if (SDL_Surface* loaded = IMG_Load(file.c_str())) {
        // The loaded PNG may come in another channel order or without alpha; converting to one
        // format lets pixels be compared as whole words.
        if (SDL_Surface* s = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ARGB8888, 0)) {
            for (int y = 0; y < s->h; ++y) {
                const auto* row =
                    reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(s->pixels) + y * s->pitch);
                out.insert(out.end(), row, row + s->w);
            }
            SDL_FreeSurface(s);
        }
        SDL_FreeSurface(loaded);
    }
    std::filesystem::remove(file);
    return out;
}

// Counts differing pixels. Pictures of different sizes count as differing in full, using the
// larger size, rather than being compared over their common part.
size_t Differing(const std::vector<Uint32>& a, const std::vector<Uint32>& b) {
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    size_t n = 0;
    for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
    return n;
}

// Looks a node up by its names from the root, joined with slashes. Asking for Node is enough for
// what all kinds share, such as opacity, rotation or Hide(); text, values and fills need the
// node's own type.
template <typename T>
T& At(Stage& stage, const char* path) {
    auto* node = stage.root().FindAs<T>(path);
    EXPECT_TRUE(node) << path;
    return *node;
}

// One edit to a stage fresh from Screen(), with the words that name it in a failure.
struct Change {
    const char* what;
    std::function<void(Stage&)> apply;
};

// Every edit has to alter the picture, which the test checks. Together they cover content that
// changes in place, things that move, appear or vanish, and changes inside a scaled or clipped
// parent.
const Change kChanges[] = {
    {"a label's text", [](Stage& s) { At<Label>(s, "Card/Cash").SetText("現金 [c][ffd54f]980[/c]"); }},
    {"a translucent panel hidden", [](Stage& s) { At<Node>(s, "Card").Hide(); }},
    {"a panel faded", [](Stage& s) { At<Node>(s, "Card").opacity = 0.5f; }},
    {"a bar's value", [](Stage& s) { At<ProgressBar>(s, "Card/Bar").SetValue(0.75f); }},
    {"scaled text", [](Stage& s) { At<Label>(s, "Zoom/Big").SetText("第二年一月"); }},
    {"a turned picture turning", [](Stage& s) { At<Node>(s, "Turned").rotation = 75; }},
    {"a turned picture moving onto text",
     [](Stage& s) {
         // Lands on the scaled text, which starts at (80, 700). Both the place it left and the
         // place it reached need repainting, with the text drawn again where they meet.
         At<Node>(s, "Turned").position = {240, 720};
     }},
    {"a mirrored picture tinted",
     [](Stage& s) { At<Node>(s, "Mirrored").tint = Color::FromHex("#ff8080").value(); }},
    {"a part-filled picture filling", [](Stage& s) { At<Sprite>(s, "Half").SetFill(0.8f); }},
    {"a scroll view scrolled",
     [](Stage& s) {
         // Moves all rows up by 45 at once: row 1 goes from 60 to 15, and row 3, at 180 before,
         // comes into view at 135.
         At<ScrollView>(s, "Scroll").ScrollBy({0, 45});
     }},
    {"a row inside the scroll view changed", [](Stage& s) { At<Label>(s, "Scroll/Row1").SetText("改了"); }},
    {"a panel added on top",
     [](Stage& s) {
         // Covers y from 500 to 800, so it straddles the card's lower edge at 620 and reaches over
         // part of the scaled text.
         auto& cover = s.root().Add<Panel>("Cover");
         cover.position = {300, 500};
         cover.size = {300, 300};
         cover.color = Color::FromHex("#ffffff").value();
     }},
    {"the background gone", [](Stage& s) { At<Node>(s, "Back").Hide(); }},
};

TEST(Repaint, ARepaintedFrameEqualsOneDrawnFromScratch) {
    for (const Change& change : kChanges) {
        SCOPED_TRACE(change.what);
        // A new stage and canvas for each change, so edits don't pile up and a failure belongs to
        // the one named in the trace.
        auto stage = Screen();
        auto canvas = MakeCanvas();
        ASSERT_TRUE(canvas);
        canvas->Render(*stage);
        const auto before = Pixels(*canvas);

        change.apply(*stage);
        // Drawn over the earlier frame on the same canvas; this is the partial repaint under test.
        canvas->Render(*stage);
        const auto repainted = Pixels(*canvas);
        auto fresh = MakeCanvas();
        fresh->Render(*stage);
        const auto drawn = Pixels(*fresh);

        // Guards the comparison below: an edit that showed nothing would let a canvas that skipped
        // the repaint pass.
        EXPECT_GT(Differing(before, drawn), 0u) << "the change shows";
        EXPECT_EQ(Differing(repainted, drawn), 0u);
        EXPECT_GT(canvas->repaintedPixels(), 0u);
    }
}

TEST(Repaint, AnUnchangedFramePaintsNothingAndAChangePaintsOnlyItsBox) {
    auto stage = Screen();
    auto canvas = MakeCanvas();
    ASSERT_TRUE(canvas);
    canvas->Render(*stage);
    const size_t all = static_cast<size_t>(Stage::kCanvas.x * Stage::kCanvas.y);
    EXPECT_EQ(canvas->repaintedPixels(), all);
    // Taken after the first frame, which had to rasterise every text it showed; an unchanged
    // second frame must leave the count where it is.
    const auto texts = canvas->painter().textsRasterised();

    canvas->Render(*stage);
    EXPECT_EQ(canvas->repaintedPixels(), 0u);
    EXPECT_EQ(canvas->painter().textsRasterised(), texts) << "no text is rasterised again";

    At<ProgressBar>(*stage, "Card/Bar").SetValue(0.5f);
    canvas->Render(*stage);
    EXPECT_GT(canvas->repaintedPixels(), 0u);
    // The bar is 500 by 24, so its whole box is 12,000 pixels, and going from 0.4 to 0.5 moves the
    // fill's edge by just 50.
    EXPECT_LT(canvas->repaintedPixels(), all / 50) << "only the bar's box";
}

}  // namespace

namespace {

// Kept pictures are bounded: showing full-screen pictures one after another keeps a few,
// while one frame that shows more than the bound keeps all it draws (none is freed under it).
TEST(Repaint, KeptPicturesStayBoundedAndNoneDrawnIsFreed) {
    static const char* kPictures[] = {"location/bg_office", "location/bg_home",  "location/bg_field",
                                      "location/bg_battle", "opening/opening01", "opening/opening02",
                                      "opening/opening03",  "opening/opening04", "endings/ending_ceo"};
    // All nine pictures fill the canvas and are drawn in a single frame, so the library needs all
    // of them at once.
    Stage stage;
    for (const char* name : kPictures) {
        auto& picture = stage.root().Add<Sprite>(name);
        picture.image = name;
        picture.size = Stage::kCanvas;
        picture.opacity = 0.2f;  // every one shows through the later ones
    }
    auto canvas = MakeCanvas();
    ASSERT_TRUE(canvas);
    canvas->Render(stage);
    // Confirms that this frame really went over the bound; without that, the pixel check below
    // would say nothing about pictures freed while still in use.
    EXPECT_GT(canvas->images().keptBytes(), engine::render::ImageLibrary::kMaxBytes);
    auto fresh = MakeCanvas();
    fresh->Render(stage);
    EXPECT_EQ(Differing(Pixels(*canvas), Pixels(*fresh)), 0u);

    // From here on one picture is shown per frame, so earlier ones can be let go.
    for (const auto& child : stage.root().children()) child->Hide();
    bool first = true;  // what the frame before drew stays one more frame
    for (const auto& child : stage.root().children()) {
        child->Show();
        child->opacity = 1;
        canvas->Render(stage);
        // The first pass follows the frame that drew all nine, and those may still be held; from
        // the second pass on, the frame before drew one picture.
        if (!first) {
            EXPECT_LE(canvas->images().keptBytes(), engine::render::ImageLibrary::kMaxBytes);
        }
        first = false;
        child->Hide();
    }
    stage.root().children().front()->Show();
    canvas->Render(stage);  // drawn again after it was let go
    // Shows that a picture loaded a second time looks the same as on a canvas that loads it for
    // the first time.
    auto again = MakeCanvas();
    again->Render(stage);
    EXPECT_EQ(Differing(Pixels(*canvas), Pixels(*again)), 0u);
}

}  // namespace
