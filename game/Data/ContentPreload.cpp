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
    for (const auto& dataset : datasets)
        jobs_.push_back({dataset, prefs.HasKey(CacheKey(dataset)), {}, nullptr});
    // The built-in ones first: the worker parses them while the game thread reads the stored ones.
    std::stable_partition(jobs_.begin(), jobs_.end(), [](const Job& job) { return !job.stored; });
    worker_ = std::thread([this, resources = engine::Resources(engine::Resources::Current().root())] {
        size_t stored = 0;
        for (auto& job : jobs_) {
            // Without a built-in copy a dataset does not load at all; Model::Init reports it.
            auto builtIn = resources.ReadText("Data/" + job.dataset);
            if (job.stored) WaitForStored(++stored);
            if (!builtIn) continue;
            // A stored copy of megabytes is checked here, and its records built as the game reads them.
            job.root = job.text ? engine::json::ParseDeferred(std::move(*job.text), "Dataset " + job.dataset)
                                : engine::json::ParseOwned(std::move(*builtIn));
        }
    });
    // The store is the game thread's: the stored copies (megabytes) are read here, each handed to the
    // worker as soon as it is read, with room for the parser's padding so that it is parsed where it
    // stands.
    try {
        for (auto& job : jobs_) {
            if (!job.stored) continue;
            job.text = prefs.GetLargeString(CacheKey(job.dataset), engine::json::kParsePadding);
            storedRead_.fetch_add(1, std::memory_order_release);
            storedRead_.notify_one();
        }
    } catch (...) {
        storedRead_ = jobs_.size();
        storedRead_.notify_one();
        Join();
        throw;
    }
}

void ContentPreload::WaitForStored(size_t count) {
    for (size_t read = storedRead_.load(std::memory_order_acquire); read < count;
         read = storedRead_.load(std::memory_order_acquire))
        storedRead_.wait(read, std::memory_order_acquire);
}

std::string ContentPreload::CacheKey(const std::string& dataset) {
    return "gamedata_" + dataset;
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
