// What the game's own art and sound cost. "Rasterise" turns each full-screen
// picture (backgrounds, opening slides, endings) into pixels once, as the
// first frame that shows it does; "BattleFrame" redraws a battle-like screen
// of our art (background, portraits, bars, nine cells, patterns, icons) with
// the software renderer; "Layout/<name>" draws each screen layout of
// assets/layouts as it opens, first with empty caches, then steadily, then painted
// whole every frame; "Mix" has SDL_mixer produce ten
// seconds of music with cues through the file-writing driver as fast as it can.
#include <SDL.h>
#include <SDL_image.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/MixerAudio.h"
#include "engine/log/Log.h"
#include "engine/render/Canvas.h"
#include "engine/resources/Resources.h"
#include "engine/ui/LayoutLibrary.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Stage.h"
#include "game/Helper/LayoutComponents.h"

namespace {

using namespace engine::ui;

std::vector<std::filesystem::path> FullScreenArt() {
    std::vector<std::filesystem::path> files;
    const auto art = engine::Resources::AssetsRoot() / "art";
    for (const char* folder : {"location", "opening", "endings", "splash"})
        for (const auto& entry : std::filesystem::directory_iterator(art / folder))
            if (entry.path().extension() == ".svg") files.push_back(entry.path());
    return files;
}

void BM_RasteriseFullScreen(benchmark::State& state) {
    const auto files = FullScreenArt();
    size_t i = 0;
    for (auto _ : state) {
        SDL_RWops* rw = SDL_RWFromFile(files[i++ % files.size()].c_str(), "rb");
        SDL_Surface* s = IMG_LoadSizedSVG_RW(rw, 720, 1280);
        SDL_RWclose(rw);
        benchmark::DoNotOptimize(s);
        SDL_FreeSurface(s);
    }
    state.counters["pictures"] = static_cast<double>(files.size());
}
BENCHMARK(BM_RasteriseFullScreen)->Unit(benchmark::kMillisecond);

std::unique_ptr<Stage> BattleScreen() {
    auto stage = std::make_unique<Stage>();
    auto add = [&](const std::string& name, const char* image, Vec2 at, Vec2 size) {
        auto& sprite = stage->root().Add<Sprite>(name);
        sprite.image = image;
        sprite.position = at;
        sprite.size = size;
    };
    add("Background", "bg_battle", {0, 0}, {720, 1280});
    add("Opponent", "npc_11020", {260, 80}, {200, 200});
    add("Self", "char01", {40, 1080}, {160, 160});
    for (int i = 0; i < 4; ++i)
        add("Bar" + std::to_string(i), i % 2 ? "bar_mana" : "bar_health", {220, 300.f + i * 50}, {280, 28});
    static const char* kCells[] = {"atkMark1", "manaMark3", "none",   "player",   "opponent",
                                   "atkMark5", "none",      "player", "manaMark7"};
    for (int i = 0; i < 9; ++i)
        add("Cell" + std::to_string(i), kCells[i], {150.f + (i % 3) * 145, 520.f + (i / 3) * 145},
            {130, 130});
    static const char* kSlots[] = {"137", "245", "128"};
    for (int i = 0; i < 3; ++i) add("Slot" + std::to_string(i), kSlots[i], {230.f + i * 100, 980}, {88, 88});
    static const char* kIcons[] = {"mood3", "fitness4", "workRelation2", "button_battle"};
    for (int i = 0; i < 4; ++i) add("Icon" + std::to_string(i), kIcons[i], {560, 1080.f + i * 0}, {72, 72});
    return stage;
}

void BM_BattleFrame(benchmark::State& state) {
    engine::Log::SetEcho(false);
    auto stage = BattleScreen();
    std::string error;
    auto canvas =
        engine::render::Canvas::Offscreen(Stage::kCanvas, engine::render::Canvas::DefaultAssets(), error);
    if (!canvas) return state.SkipWithError(error.c_str());
    canvas->Render(*stage);
    const bool whole = state.range(0) != 0;
    for (auto _ : state) {
        if (whole) canvas->RepaintAll();
        canvas->Render(*stage);
    }
    state.SetLabel(whole ? "painted whole" : "steady");
}
BENCHMARK(BM_BattleFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Every screen layout as it opens: its first frame (every text and image
// rasterised), a steady frame (nothing changed), and a frame painted whole (what a
// frame costs when everything on it changes, as in a full-screen fade).
// A layout shows every location at once until code picks one: `only` keeps one child of a group.
// Popups are built hidden: they are drawn shown, as when they open.
struct View {
    std::string layout, group, only;
};

enum class Frame { First, Steady, Whole };

struct Screen {
    Stage stage;
    std::unique_ptr<engine::render::Canvas> canvas;
    explicit Screen(const View& view, std::string& error) {
        auto& root = stage.root().AddChild(engine::ui::LayoutLibrary::Current().Instantiate(view.layout));
        root.Show();
        if (Node* group = view.group.empty() ? nullptr : root.Find(view.group))
            for (const auto& child : group->children()) child->SetShown(child->name == view.only);
        canvas =
            engine::render::Canvas::Offscreen(Stage::kCanvas, engine::render::Canvas::DefaultAssets(), error);
    }
};

void LayoutFrame(benchmark::State& state, const View& view, Frame frame) {
    engine::Log::SetEcho(false);
    std::string error;
    if (frame == Frame::First) {
        for (auto _ : state) {
            state.PauseTiming();
            auto screen = std::make_unique<Screen>(view, error);
            if (!screen->canvas) return state.SkipWithError(error.c_str());
            state.ResumeTiming();
            screen->canvas->Render(screen->stage);
            state.PauseTiming();
            screen.reset();
            state.ResumeTiming();
        }
        return;
    }
    Screen screen(view, error);
    if (!screen.canvas) return state.SkipWithError(error.c_str());
    screen.canvas->Render(screen.stage);
    const uint64_t texts = screen.canvas->painter().textsRasterised();
    for (auto _ : state) {
        if (frame == Frame::Whole) screen.canvas->RepaintAll();
        screen.canvas->Render(screen.stage);
    }
    state.counters["textsRasterised"] =
        static_cast<double>(screen.canvas->painter().textsRasterised() - texts);
}

const bool layoutsRegistered = [] {
    auto library = std::make_shared<engine::ui::LayoutLibrary>();
    Tamarind::Helper::LayoutComponents::Register(library->components());
    engine::Log::SetEcho(false);
    library->LoadDirectory(engine::Resources::AssetsRoot() / "layouts");
    engine::ui::LayoutLibrary::SetCurrent(library);
    std::vector<View> views;
    for (const auto& name : library->Names())
        if (name == "game")
            for (const char* location : {"Office", "Home", "Field"})
                views.push_back({name, "Locations", location});
        else if (name != "demo")
            views.push_back({name, "", ""});
    for (const auto& view : views) {
        const std::string label = "Layout/" + view.layout + (view.only.empty() ? "" : ":" + view.only);
        benchmark::RegisterBenchmark((label + "/first").c_str(), LayoutFrame, view, Frame::First)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((label + "/steady").c_str(), LayoutFrame, view, Frame::Steady)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark((label + "/whole").c_str(), LayoutFrame, view, Frame::Whole)
            ->Unit(benchmark::kMillisecond);
    }
    return true;
}();

// Ten seconds of the normal music with a cue every second, written as fast as
// the mixer produces it: the share of one core that playing sound takes.
void BM_MixTenSeconds(benchmark::State& state) {
    engine::Log::SetEcho(false);
    const auto raw = std::filesystem::temp_directory_path() / "tamarind-bench-mix.raw";
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "0", 1);
    std::string error;
    auto audio = engine::MixerAudio::Open({engine::MixerAudio::DefaultFolders(), true}, error);
    if (!audio) return state.SkipWithError(error.c_str());
    double at = 0;
    for (auto _ : state) {
        audio->PlayMusic("normal1", true);
        for (int s = 0; s < 10; ++s) {
            audio->PlaySound(s % 2 ? "btnOK" : "tigger1");
            audio->PaceTo(at += 1.0);
        }
    }
    audio.reset();
    std::filesystem::remove(raw);
    unsetenv("SDL_AUDIODRIVER");
}
BENCHMARK(BM_MixTenSeconds)->Unit(benchmark::kMillisecond);

}  // namespace
