// Frame time of a busy screen drawn headless by the software renderer: 200
// labels (half of them Chinese) and 50 SVG sprites on the 720 × 1280 canvas.
// "First" draws with empty caches (every text and image rasterised), "Steady"
// redraws an unchanged screen, "Counters" changes ten labels every frame.
//
// "BuildLayouts" builds every shipped layout (assets/layouts) from specs parsed
// beforehand, with the game's components registered, as the start-up's layout
// worker does; "ParseAndBuildLayouts" includes the parse of the texts.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "engine/json/JsonParser.h"
#include "engine/log/Log.h"
#include "engine/render/Canvas.h"
#include "engine/resources/Resources.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutLoader.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Stage.h"
#include "game/Helper/LayoutComponents.h"

// Every allocation of the process is counted, so a benchmark can report its own.
// (GCC takes the replaced new and delete, once inlined, for a malloc freed by delete.)
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
namespace {
// Atomic because any thread may allocate. Its constant initialisation means that it is ready even
// for allocations made while other globals are being constructed.
std::atomic<size_t> gAllocations{0};
}  // namespace

// The default array form of new calls this one, so arrays are counted too. Relaxed order is
// enough, since only the total matters and no other data depends on it.
void* operator new(size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    // malloc(0) may return null, which would look like a failure, while new must return a valid
    // pointer even for size 0. Hence the minimum of one byte.
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
// Memory from the replaced new comes from malloc and must go back through free, so the delete
// functions have to be replaced along with it.
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, size_t) noexcept {
    std::free(p);
}

namespace {

using namespace engine::ui;

std::unique_ptr<Stage> BusyScreen() {
    auto stage = std::make_unique<Stage>();
    static const char* kImages[] = {"demo/star", "demo/coin", "demo/book", "demo/arrow", "demo/portrait"};
    // Five columns of 144 and forty rows of 32 fill the 720 × 1280 canvas exactly. Label 199 lands
    // in column 4 and row 39, at (576, 1248).
    for (int i = 0; i < 200; ++i) {
        auto& label = stage->root().Add<Label>("L" + std::to_string(i));
        label.position = {static_cast<float>(i % 5) * 144.f, static_cast<float>(i / 5) * 32.f};
        label.size = {140, 30};
        label.fontSize = 20;
        label.SetText(i % 2 == 0
                          ? "第" + std::to_string(i) + "項：繁體中文標籤"
                          : "Label " + std::to_string(i) + ": [c][ffd54f]" + std::to_string(i * 37) + "[/c]");
    }
    // Ten columns by five rows. The last sprite is at (640, 1040) and ends at (704, 1104), so all
    // of them lie inside the canvas and none is left out of the drawing. The five images are used
    // ten times each.
    for (int i = 0; i < 50; ++i) {
        auto& sprite = stage->root().Add<Sprite>("S" + std::to_string(i));
        sprite.image = kImages[i % 5];
        sprite.position = {static_cast<float>(i % 10) * 70.f + 10, static_cast<float>(i / 10) * 250.f + 40};
        sprite.size = {64, 64};
    }
    return stage;
}

std::unique_ptr<engine::render::Canvas> MakeCanvas(benchmark::State& state) {
    std::string error;
    auto canvas =
        engine::render::Canvas::Offscreen(Stage::kCanvas, engine::render::Canvas::DefaultAssets(), error);
    // On failure the benchmark is marked as skipped and null is returned, so callers only have to
    // leave.
    if (!canvas) state.SkipWithError(error.c_str());
    return canvas;
}

void BM_FirstFrame(benchmark::State& state) {
    engine::Log::SetEcho(false);
    for (auto _ : state) {
        // A new stage and canvas in every iteration are what keep the caches empty; building them
        // is not part of the frame time.
        state.PauseTiming();
        auto stage = BusyScreen();
        auto canvas = MakeCanvas(state);
        state.ResumeTiming();
        // Leaving the loop early is permitted here because MakeCanvas has already reported the
        // error.
        if (!canvas) break;
        canvas->Render(*stage);
        state.PauseTiming();
        canvas.reset();
        stage.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstFrame)->Unit(benchmark::kMillisecond);

void BM_SteadyFrame(benchmark::State& state) {
    engine::Log::SetEcho(false);
    auto stage = BusyScreen();
    auto canvas = MakeCanvas(state);
    if (!canvas) return;
    // This untimed frame fills the caches, so the loop measures redrawing alone.
    canvas->Render(*stage);
    for (auto _ : state) canvas->Render(*stage);
    state.counters["cachedTexts"] = static_cast<double>(canvas->painter().cachedTexts());
}
BENCHMARK(BM_SteadyFrame)->Unit(benchmark::kMillisecond);

void BM_CountersFrame(benchmark::State& state) {
    engine::Log::SetEcho(false);
    auto stage = BusyScreen();
    auto canvas = MakeCanvas(state);
    if (!canvas) return;
    canvas->Render(*stage);
    int tick = 0;
    for (auto _ : state) {
        ++tick;
        // Changes L0, L20 and so on up to L180. The number is tick * 10 + i, so the first frame
        // shows 10 to 19 and the next 20 to 29: no text returns, and a cached one can never be
        // reused for a changed label.
        for (int i = 0; i < 10; ++i)
            stage->root()
                .FindAs<Label>("L" + std::to_string(i * 20))
                ->SetText("現金 " + std::to_string(tick * 10 + i));
        canvas->Render(*stage);
    }
}
BENCHMARK(BM_CountersFrame)->Unit(benchmark::kMillisecond);

struct LayoutText {
    std::string file;
    std::string text;
};

const std::vector<LayoutText>& ShippedLayouts() {
    static const std::vector<LayoutText> kLayouts = [] {
        std::vector<LayoutText> out;
        const std::filesystem::path folder =
            std::filesystem::path(TAMARIND_SOURCE_ROOT) / "assets" / "layouts";
        for (const auto& entry : std::filesystem::directory_iterator(folder))
            if (entry.path().extension() == ".json")
                if (auto text = engine::ReadFile(entry.path())) out.push_back({entry.path().string(), *text});
        // The order of a directory listing is unspecified, so sorting makes every run build the
        // layouts in the same order.
        std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.file < b.file; });
        return out;
    }();
    return kLayouts;
}

// Error details are dropped; callers test the returned node and pass over a layout that did not
// parse.
engine::json::NodePtr ParseLayout(const LayoutText& layout) {
    engine::json::ParseError error;
    return engine::json::Parse(layout.text, &error);
}

std::shared_ptr<ComponentRegistry> GameComponents() {
    auto registry = std::make_shared<ComponentRegistry>();
    Tamarind::Helper::LayoutComponents::Register(*registry);
    return registry;
}

// Runs `build` over every shipped layout per iteration, reporting the texts' bytes per second and
// the allocations per layout; the trees are freed outside the timing.
template <typename BuildAll>
void RunOverLayouts(benchmark::State& state, BuildAll buildAll) {
    engine::Log::SetEcho(false);
    const auto& layouts = ShippedLayouts();
    if (layouts.empty()) return state.SkipWithError("no layouts in assets/layouts");
    size_t bytes = 0;
    for (const auto& layout : layouts) bytes += layout.text.size();
    std::vector<std::shared_ptr<Node>> trees;
    // Reserving keeps the vector's own growth out of the allocation count, and clear() below
    // retains the capacity for later iterations.
    trees.reserve(layouts.size());
    size_t allocations = 0;
    for (auto _ : state) {
        // The counter covers the whole process, so the difference includes whatever other threads
        // allocate during the build.
        const size_t before = gAllocations.load(std::memory_order_relaxed);
        buildAll(trees);
        allocations += gAllocations.load(std::memory_order_relaxed) - before;
        state.PauseTiming();
        trees.clear();
        state.ResumeTiming();
    }
    // The number of single layouts built: 10 iterations over 20 layouts would give 200.
    const double builds = static_cast<double>(state.iterations()) * static_cast<double>(layouts.size());
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(bytes));
    state.counters["layouts"] = static_cast<double>(layouts.size());
    state.counters["allocs/layout"] = static_cast<double>(allocations) / builds;
}

void BM_BuildLayouts(benchmark::State& state) {
    std::vector<engine::json::NodePtr> specs;
    // A failed parse is stored as null and not left out, so that index i refers to the same layout
    // in both lists.
    for (const auto& layout : ShippedLayouts()) specs.push_back(ParseLayout(layout));
    const LayoutLoader loader(GameComponents());
    RunOverLayouts(state, [&](std::vector<std::shared_ptr<Node>>& trees) {
        // The error list starts empty in each iteration, so messages do not pile up over the run.
        std::vector<LayoutError> errors;
        for (size_t i = 0; i < specs.size(); ++i)
            if (specs[i]) trees.push_back(loader.Build(specs[i], ShippedLayouts()[i].file, errors));
    });
}
BENCHMARK(BM_BuildLayouts)->Unit(benchmark::kMillisecond);

void BM_ParseAndBuildLayouts(benchmark::State& state) {
    const LayoutLoader loader(GameComponents());
    // The parse is inside the timed function, and each spec goes out of scope there as well. The
    // files were read beforehand, so disk access is not measured.
    RunOverLayouts(state, [&](std::vector<std::shared_ptr<Node>>& trees) {
        std::vector<LayoutError> errors;
        for (const auto& layout : ShippedLayouts())
            if (auto spec = ParseLayout(layout)) trees.push_back(loader.Build(spec, layout.file, errors));
    });
}
BENCHMARK(BM_ParseAndBuildLayouts)->Unit(benchmark::kMillisecond);

}  // namespace
