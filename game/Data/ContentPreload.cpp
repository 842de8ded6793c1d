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
    auto& prefs = engine::PreferenceStore::Current();
    auto& resources = engine::Resources::Current();
    for (const auto& dataset : datasets) {
        // Without a built-in copy a dataset does not load at all; Model::Init reports it.
        auto builtIn = resources.ReadText("Data/" + dataset);
        if (!builtIn) continue;
        // A cached copy (megabytes) is read with room for the parser's padding, so the worker
        // parses it where it stands.
        const std::string cacheKey = "gamedata_" + dataset;
        std::optional<std::string> text;
        if (prefs.HasKey(cacheKey)) text = prefs.GetLargeString(cacheKey, engine::json::kParsePadding);
        jobs_.push_back({dataset, text ? std::move(*text) : std::move(*builtIn), nullptr});
    }
    // The largest first, so the longest parse starts at once.
    std::stable_sort(jobs_.begin(), jobs_.end(),
                     [](const Job& a, const Job& b) { return a.text.size() > b.text.size(); });
    worker_ = std::thread([this] {
        for (auto& job : jobs_) job.root = engine::json::ParseOwned(std::move(job.text));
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
