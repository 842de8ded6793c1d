// Loading datasets: our JSON tree and collections beside RapidJSON on the
// same bytes (its SAX reader with default flags and a handler that does
// nothing, and its Document), the heap the tree holds, serialisation, and
// typed reads by dotted path.
//
//   taskset -c 2 build/default/bench/bench_datasets
//   taskset -c 2,3 build/default/bench/bench_datasets --benchmark_filter=Synthetic  (the halves)

#include <benchmark/benchmark.h>
#include <fmt/format.h>
#include <malloc.h>
#include <unistd.h>
#include <rapidjson/document.h>
#include <rapidjson/reader.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <limits>
#include <new>
#include <string>
#include <utility>
#include <vector>

#include "bench/SyntheticContent.h"
#include "engine/json/BlockScanner.h"
#include "engine/json/JsonParser.h"
#include "engine/json/JsonScan.h"
#include "engine/log/Log.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/resources/Resources.h"
#include "game/Controller/GameController.h"
#include "game/Data/IncidentCollection.h"
#include "game/Data/Model.h"

// Heap blocks are counted while `countHeap` is set, so a benchmark can report
// what a built tree holds without slowing the timed runs.
namespace {
std::atomic<bool> countHeap{false};
std::atomic<int64_t> heapBytes{0};

void* Counted(void* p) {
    if (!p) throw std::bad_alloc();
    if (countHeap) heapBytes += static_cast<int64_t>(malloc_usable_size(p));
    return p;
}
void Uncounted(void* p) {
    if (p && countHeap) heapBytes -= static_cast<int64_t>(malloc_usable_size(p));
    std::free(p);
}
}  // namespace

void* operator new(size_t n) {
    return Counted(std::malloc(n ? n : 1));
}
void* operator new[](size_t n) {
    return Counted(std::malloc(n ? n : 1));
}
void* operator new(size_t n, std::align_val_t a) {
    return Counted(std::aligned_alloc(static_cast<size_t>(a),
                                      (n + static_cast<size_t>(a) - 1) & ~(static_cast<size_t>(a) - 1)));
}
void operator delete(void* p) noexcept {
    Uncounted(p);
}
void operator delete[](void* p) noexcept {
    Uncounted(p);
}
void operator delete(void* p, size_t) noexcept {
    Uncounted(p);
}
void operator delete[](void* p, size_t) noexcept {
    Uncounted(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    Uncounted(p);
}
void operator delete(void* p, size_t, std::align_val_t) noexcept {
    Uncounted(p);
}

namespace {

using Tamarind::Controller::GameController;

const std::string& Synthetic() {
    static const std::string text = bench::SyntheticIncidents(3000);
    return text;
}

// The built-in datasets' bytes, read once.
const std::vector<std::pair<std::string, std::string>>& BuiltIn() {
    static const auto texts = [] {
        std::vector<std::pair<std::string, std::string>> out;
        auto names = GameController::ContentDatasets();
        names.insert(names.begin(), "config");
        for (const auto& name : names)
            out.emplace_back(name, engine::Resources::Current().ReadText("Data/" + name).value_or("[]"));
        return out;
    }();
    return texts;
}

int64_t TotalBytes(const std::vector<std::pair<std::string, std::string>>& texts) {
    int64_t n = 0;
    for (const auto& [name, text] : texts) n += static_cast<int64_t>(text.size());
    return n;
}

void BM_BuiltInTreeAndCollections(benchmark::State& state) {
    const auto& texts = BuiltIn();
    for (auto _ : state) {
        size_t records = 0;
        for (const auto& [name, text] : texts) {
            Tamarind::Data::IncidentCollection collection(engine::json::Parse(text));
            records += collection.collection.size();
        }
        benchmark::DoNotOptimize(records);
    }
    state.SetBytesProcessed(state.iterations() * TotalBytes(texts));
}
BENCHMARK(BM_BuiltInTreeAndCollections);

void BM_BuiltInRapidJsonOnly(benchmark::State& state) {
    const auto& texts = BuiltIn();
    for (auto _ : state) {
        for (const auto& [name, text] : texts) {
            rapidjson::Document document;
            document.Parse(text.data(), text.size());
            benchmark::DoNotOptimize(document.HasParseError());
        }
    }
    state.SetBytesProcessed(state.iterations() * TotalBytes(texts));
}
BENCHMARK(BM_BuiltInRapidJsonOnly);

// The files a start reads whole: the built-in datasets and the layouts (page cache warm).
void BM_ReadStartFiles(benchmark::State& state) {
    std::vector<std::filesystem::path> files;
    for (const auto& dir :
         {engine::Resources::Current().root() / "Data", engine::Resources::AssetsRoot() / "layouts"}) {
        std::error_code ec;
        for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
            if (it->path().extension() == ".json") files.push_back(it->path());
    }
    int64_t bytes = 0;
    for (auto _ : state) {
        for (const auto& file : files) {
            auto text = engine::ReadFile(file);
            bytes += text ? static_cast<int64_t>(text->size()) : 0;
        }
    }
    state.SetBytesProcessed(bytes);
    state.SetLabel(fmt::format("{} files", files.size()));
}
BENCHMARK(BM_ReadStartFiles)->Unit(benchmark::kMicrosecond);

// The 25 layout files as the start parses them: each a small document of its own (read once).
void BM_ParseLayouts(benchmark::State& state) {
    std::vector<std::string> texts;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(engine::Resources::AssetsRoot() / "layouts", ec), end;
         !ec && it != end; it.increment(ec))
        if (it->path().extension() == ".json")
            if (auto text = engine::ReadFile(it->path())) texts.push_back(std::move(*text));
    int64_t bytes = 0;
    for (const auto& text : texts) bytes += static_cast<int64_t>(text.size());
    for (auto _ : state)
        for (const auto& text : texts) benchmark::DoNotOptimize(engine::json::Parse(text));
    state.SetBytesProcessed(state.iterations() * bytes);
    state.SetLabel(fmt::format("{} files", texts.size()));
}
BENCHMARK(BM_ParseLayouts)->Unit(benchmark::kMicrosecond);

// The whole step of InitGameData: resource read, cache look-up, parse, collections.
void BM_BuildCollections(benchmark::State& state) {
    engine::Log::SetEcho(false);
    engine::PreferenceStore::SetCurrent(std::make_shared<engine::PreferenceStore>());
    for (auto _ : state) GameController::BuildCollections();
}
BENCHMARK(BM_BuildCollections)->Unit(benchmark::kMicrosecond);

// The parse in one piece, on one thread.
engine::json::ParseLimits Unsplit() {
    engine::json::ParseLimits limits;
    limits.splitFrom = std::numeric_limits<size_t>::max();
    return limits;
}

// Parse, records, and freeing it all again (as a reload does).
void BM_SyntheticTreeAndCollection(benchmark::State& state) {
    const auto& text = Synthetic();
    for (auto _ : state) {
        Tamarind::Data::IncidentCollection collection(engine::json::Parse(text, nullptr, Unsplit()));
        benchmark::DoNotOptimize(collection.collection.size());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
    // What the tree and the records hold on the heap, in multiples of the text.
    heapBytes = 0;
    countHeap = true;
    {
        Tamarind::Data::IncidentCollection collection(engine::json::Parse(text, nullptr, Unsplit()));
        state.counters["heap_MB"] = static_cast<double>(heapBytes) / 1e6;
        state.counters["heap_per_text"] = static_cast<double>(heapBytes) / static_cast<double>(text.size());
    }
    countHeap = false;
    state.counters["text_MB"] = static_cast<double>(text.size()) / 1e6;
}
BENCHMARK(BM_SyntheticTreeAndCollection)->Unit(benchmark::kMillisecond);

// The same in two halves at once, as the default limits parse it (on two cores: taskset -c 2,3).
void BM_SyntheticTreeInHalves(benchmark::State& state) {
    const auto& text = Synthetic();
    for (auto _ : state) {
        Tamarind::Data::IncidentCollection collection(engine::json::Parse(text));
        benchmark::DoNotOptimize(collection.collection.size());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_SyntheticTreeInHalves)->Unit(benchmark::kMillisecond)->UseRealTime();

// The parse alone (and freeing the tree): in one piece (0) or in halves (1).
void BM_SyntheticParse(benchmark::State& state) {
    const auto& text = Synthetic();
    const engine::json::ParseLimits limits = state.range(0) ? engine::json::ParseLimits{} : Unsplit();
    for (auto _ : state) benchmark::DoNotOptimize(engine::json::Parse(text, nullptr, limits));
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_SyntheticParse)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// A cached dataset as the start reads it: checked whole, its records built when first used. The
// check and the collection (0), then the first touch of every record (1); the heap held at the
// menu (the text and the unbuilt records) and once every record is built, in multiples of the text.
void BM_SyntheticDeferred(benchmark::State& state) {
    const auto& text = Synthetic();
    const bool touch = state.range(0) == 1;
    auto copy = [&] {
        std::string padded;
        padded.reserve(text.size() + engine::json::kParsePadding);
        padded.append(text);
        return padded;
    };
    auto touchAll = [](const Tamarind::Data::IncidentCollection& incidents) {
        size_t members = 0;
        for (const auto& incident : incidents.collection) members += incident.jsonNode->Count();
        return members;
    };
    for (auto _ : state) {
        state.PauseTiming();
        std::string padded = copy();
        std::unique_ptr<Tamarind::Data::IncidentCollection> collection;
        if (touch) {
            collection = std::make_unique<Tamarind::Data::IncidentCollection>(
                engine::json::ParseDeferred(std::move(padded), "bench"));
            state.ResumeTiming();
            benchmark::DoNotOptimize(touchAll(*collection));
        } else {
            state.ResumeTiming();
            collection = std::make_unique<Tamarind::Data::IncidentCollection>(
                engine::json::ParseDeferred(std::move(padded), "bench"));
            benchmark::DoNotOptimize(collection->collection.size());
        }
        state.PauseTiming();
        collection.reset();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
    // Counted from the read copy on: the text is held until the last record is built.
    heapBytes = 0;
    countHeap = true;
    std::string padded = copy();
    {
        Tamarind::Data::IncidentCollection collection(
            engine::json::ParseDeferred(std::move(padded), "bench"));
        state.counters["menu_heap_per_text"] =
            static_cast<double>(heapBytes) / static_cast<double>(text.size());
        benchmark::DoNotOptimize(touchAll(collection));
        state.counters["built_heap_per_text"] =
            static_cast<double>(heapBytes) / static_cast<double>(text.size());
    }
    countHeap = false;
    state.SetLabel(touch ? "first touch of every record" : "check and collection");
}
BENCHMARK(BM_SyntheticDeferred)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The start-up check alone (ScanJson with the element spans): the block scan with SSSE3 (0) and
// with AVX2 (1), and the byte-by-byte scan of other processors with its NUL and UTF-8 checks (2).
void BM_SyntheticScan(benchmark::State& state) {
    using engine::json::BlockScanner;
    const auto& text = Synthetic();
    std::string padded = text + std::string(engine::json::kParsePadding, '\0');
    const std::string_view view(padded.data(), text.size());
    const auto isa = state.range(0) == 0 ? BlockScanner::Isa::Ssse3 : BlockScanner::Isa::Avx2;
    if (state.range(0) < 2 && !BlockScanner::Supported(isa)) {
        state.SkipWithError("not on this processor");
        return;
    }
    std::vector<engine::json::ElementSpan> elements;
    for (auto _ : state) {
        const bool ok = state.range(0) == 2 ? engine::json::ScanJsonBytewise(view, 512, &elements)
                                            : BlockScanner::Scan(view, 512, &elements, isa);
        benchmark::DoNotOptimize(ok);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
    state.SetLabel(state.range(0) == 0 ? "SSSE3" : state.range(0) == 1 ? "AVX2" : "byte by byte");
}
BENCHMARK(BM_SyntheticScan)->DenseRange(0, 2)->Unit(benchmark::kMillisecond);

// A store file as a start finds it: a few settings and the cached incidents (3.3 MB), written once.
const std::filesystem::path& StoreWithDataset() {
    static const std::filesystem::path file = [] {
        const auto dir = std::filesystem::temp_directory_path() / fmt::format("tamarind-bench-store-{}", getpid());
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        auto path = dir / engine::PreferenceStore::kFileName;
        engine::PreferenceStore prefs(path);
        prefs.SetString("gamedata_config", R"({"host":"http://127.0.0.1:1/","connectionTimeout":"5"})");
        prefs.SetInt("volume", 7);
        prefs.SetString("gamedata_incidents", Synthetic());
        prefs.Flush();
        std::atexit([] { std::filesystem::remove_all(file.parent_path()); });
        return path;
    }();
    return file;
}

// The store's part of a start: open (with its check of every page), the reads a start makes
// before the dataset, and the close at exit.
void BM_StoreOpen(benchmark::State& state) {
    const auto& file = StoreWithDataset();
    for (auto _ : state) {
        engine::PreferenceStore prefs(file);
        benchmark::DoNotOptimize(prefs.GetString("gamedata_config"));
        benchmark::DoNotOptimize(prefs.HasKey("gamedata_incidents"));
    }
    state.SetLabel("open, two reads, close");
}
BENCHMARK(BM_StoreOpen)->Unit(benchmark::kMicrosecond);

// The cached dataset's read into the string the parser takes (with its padding): into memory the
// heap has used before (0), or into fresh pages as at a start (1; a fixed threshold sends each
// large block to its own mapping, which the heap would otherwise keep after the first free).
void BM_StoreLargeRead(benchmark::State& state) {
    if (state.range(0) == 1) mallopt(M_MMAP_THRESHOLD, 1024 * 1024);
    engine::PreferenceStore prefs(StoreWithDataset());
    for (auto _ : state) {
        auto text = prefs.GetLargeString("gamedata_incidents", engine::json::kParsePadding);
        benchmark::DoNotOptimize(text->data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(Synthetic().size()));
}
BENCHMARK(BM_StoreLargeRead)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The baseline: RapidJSON's SAX reader, default flags, a handler that keeps nothing.
void BM_SyntheticRapidJsonSaxNullHandler(benchmark::State& state) {
    const auto& text = Synthetic();
    for (auto _ : state) {
        rapidjson::StringStream stream(text.c_str());
        rapidjson::BaseReaderHandler<> handler;
        rapidjson::Reader reader;
        benchmark::DoNotOptimize(reader.Parse(stream, handler).IsError());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_SyntheticRapidJsonSaxNullHandler)->Unit(benchmark::kMillisecond);

void BM_SyntheticRapidJsonOnly(benchmark::State& state) {
    const auto& text = Synthetic();
    for (auto _ : state) {
        rapidjson::Document document;
        document.Parse(text.data(), text.size());
        benchmark::DoNotOptimize(document.HasParseError());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
}
BENCHMARK(BM_SyntheticRapidJsonOnly)->Unit(benchmark::kMillisecond);

// A save's serialisation, beside RapidJSON's writer of the same document.
void BM_SerialiseTree(benchmark::State& state) {
    static const auto tree = engine::json::Parse(Synthetic());
    size_t bytes = 0;
    for (auto _ : state) {
        const std::string out = tree->ToString();
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_SerialiseTree)->Unit(benchmark::kMillisecond);

void BM_SerialiseRapidJsonWriter(benchmark::State& state) {
    static const auto document = [] {
        auto d = std::make_unique<rapidjson::Document>();
        d->Parse(Synthetic().c_str());
        return d;
    }();
    size_t bytes = 0;
    for (auto _ : state) {
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        document->Accept(writer);
        bytes = buffer.GetSize();
        benchmark::DoNotOptimize(buffer.GetString());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(bytes));
}
BENCHMARK(BM_SerialiseRapidJsonWriter)->Unit(benchmark::kMillisecond);

void BM_TypedReadByDottedPath(benchmark::State& state) {
    static const Tamarind::Data::IncidentCollection incidents(engine::json::Parse(Synthetic()));
    const auto& record = incidents.collection[1500];
    const bool asText = state.range(0) == 1;
    const std::string key = state.range(0) == 0   ? "options.2.operations.0.value"
                            : state.range(0) == 1 ? "conditions.0.variable.key"
                                                  : "weight";
    for (auto _ : state) {
        if (asText)
            benchmark::DoNotOptimize(record.Get<std::string>(key));
        else
            benchmark::DoNotOptimize(record.Get<int>(key));
    }
    state.SetLabel((asText ? "text " : "int ") + key);
}
BENCHMARK(BM_TypedReadByDottedPath)->DenseRange(0, 2);

void BM_ReadByIdInCollection(benchmark::State& state) {
    static const Tamarind::Data::IncidentCollection incidents(engine::json::Parse(Synthetic()));
    for (auto _ : state) benchmark::DoNotOptimize(incidents.GetById("incident2999"));
    state.SetLabel("last of 3000");
}
BENCHMARK(BM_ReadByIdInCollection)->Unit(benchmark::kMicrosecond);

}  // namespace
