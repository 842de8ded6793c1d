#include "game/Data/ContentPreload.h"

#include <algorithm>
#include <optional>

#include "engine/json/JsonParser.h"
#include "engine/prefs/PreferenceStore.h"
#include "engine/resources/Resources.h"

namespace Tamarind::Data {

namespace {
std::unique_ptr<ContentPreload>& Slot() {
    static std::unique_ptr<ContentPreload> current;
    return current;
}
}  // namespace

ContentPreload::ContentPreload(const std::vector<std::string>& datasets) {
    // The store is the game thread's: the cached copies (megabytes) are read here, with room for
    // the parser's padding so the worker parses them where they stand. The built-in files are read
    // on the worker.
    auto& prefs = engine::PreferenceStore::Current();
    for (const auto& dataset : datasets) {
        const std::string cacheKey = "gamedata_" + dataset;
        std::optional<std::string> cached;
        if (prefs.HasKey(cacheKey)) cached = prefs.GetLargeString(cacheKey, engine::json::kParsePadding);
        jobs_.push_back({dataset, std::move(cached), nullptr});
    }
    // The largest first, so the longest parse starts at once.
    std::stable_sort(jobs_.begin(), jobs_.end(), [](const Job& a, const Job& b) {
        return (a.cached ? a.cached->size() : 0) > (b.cached ? b.cached->size() : 0);
    });
    worker_ = std::thread([this, resources = engine::Resources(engine::Resources::Current().root())] {
        for (auto& job : jobs_) {
            // Without a built-in copy a dataset does not load at all; Model::Init reports it.
            auto builtIn = resources.ReadText("Data/" + job.dataset);
            if (!builtIn) continue;
            job.root = engine::json::ParseOwned(job.cached ? std::move(*job.cached) : std::move(*builtIn));
        }
    });
}

ContentPreload::~ContentPreload() {
    Join();
}

void ContentPreload::Join() {
    if (worker_.joinable()) worker_.join();
}

engine::json::NodePtr ContentPreload::Take(const std::string& dataset) {
    auto it =
        std::find_if(jobs_.begin(), jobs_.end(), [&](const Job& job) { return job.dataset == dataset; });
    if (it == jobs_.end()) return nullptr;
    Join();
    engine::json::NodePtr root = std::move(it->root);
    jobs_.erase(it);
    return root;
}

ContentPreload* ContentPreload::Current() {
    return Slot().get();
}

void ContentPreload::SetCurrent(std::unique_ptr<ContentPreload> preload) {
    Slot() = std::move(preload);
}

}  // namespace Tamarind::Data
