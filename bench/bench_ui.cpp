// Frame time of a busy screen drawn headless by the software renderer: 200
// labels (half of them Chinese) and 50 SVG sprites on the 720 × 1280 canvas.
// "First" draws with empty caches (every text and image rasterised), "Steady"
// redraws an unchanged screen, "Counters" changes ten labels every frame.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "engine/log/Log.h"
#include "engine/render/Canvas.h"
#include "engine/ui/Label.h"
#include "engine/ui/Sprite.h"
#include "engine/ui/Stage.h"

namespace {

using namespace engine::ui;

std::unique_ptr<Stage> BusyScreen() {
    auto stage = std::make_unique<Stage>();
    static const char* kImages[] = {"demo/star", "demo/coin", "demo/book", "demo/arrow", "demo/portrait"};
    for (int i = 0; i < 200; ++i) {
        auto& label = stage->root().Add<Label>("L" + std::to_string(i));
        label.position = {static_cast<float>(i % 5) * 144.f, static_cast<float>(i / 5) * 32.f};
        label.size = {140, 30};
        label.fontSize = 20;
        label.SetText(i % 2 == 0
                          ? "第" + std::to_string(i) + "項：繁體中文標籤"
                          : "Label " + std::to_string(i) + ": [c][ffd54f]" + std::to_string(i * 37) + "[/c]");
    }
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
    if (!canvas) state.SkipWithError(error.c_str());
    return canvas;
}

void BM_FirstFrame(benchmark::State& state) {
    engine::Log::SetEcho(false);
    for (auto _ : state) {
        state.PauseTiming();
        auto stage = BusyScreen();
        auto canvas = MakeCanvas(state);
        state.ResumeTiming();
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
        for (int i = 0; i < 10; ++i)
            stage->root()
                .FindAs<Label>("L" + std::to_string(i * 20))
                ->SetText("現金 " + std::to_string(tick * 10 + i));
        canvas->Render(*stage);
    }
}
BENCHMARK(BM_CountersFrame)->Unit(benchmark::kMillisecond);

}  // namespace
