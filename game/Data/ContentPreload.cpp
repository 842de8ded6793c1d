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
    for (const auto& dataset : datasets) jobs_.push_back({dataset, false, {}, nullptr});
    worker_ = std::thread([this, resources = engine::Resources(engine::Resources::Current().root())] {
        // The built-in texts first, while the store opens: once it is known which datasets are
        // cached, theirs are skipped (one parsed before that is replaced below).
        std::vector<bool> builtIn(jobs_.size());
        for (size_t i = 0; i < jobs_.size(); ++i) {
            auto& job = jobs_[i];
            // Without a built-in copy a dataset does not load at all; Model::Init reports it.
            auto text = resources.ReadText("Data/" + job.dataset);
            builtIn[i] = text.has_value();
            if (!text || (storedKnown_.load(std::memory_order_acquire) && job.stored)) continue;
            job.root = engine::json::ParseOwned(std::move(*text));
        }
        WaitForStoredKnown();
        size_t stored = 0;
        for (size_t i = 0; i < jobs_.size(); ++i) {
            auto& job = jobs_[i];
            if (!job.stored) continue;
            WaitForStored(++stored);
            if (!builtIn[i] || !job.text) continue;
            // A stored copy of megabytes is checked here, and its records built as the game reads them.
            job.root = engine::json::ParseDeferred(std::move(*job.text), "Dataset " + job.dataset);
        }
    });
}

void ContentPreload::ReadStored() {
    if (storedKnown_.load(std::memory_order_relaxed)) return;
    auto& prefs = engine::PreferenceStore::Current();
    size_t read = 0;
    try {
        for (auto& job : jobs_) job.stored = prefs.HasKey(CacheKey(job.dataset));
        storedKnown_.store(true, std::memory_order_release);
        storedKnown_.notify_one();
        // The store is the game thread's: the stored copies (megabytes) are read here, each handed
        // to the worker as soon as it is read, with room for the parser's padding so that it is
        // parsed where it stands.
        for (auto& job : jobs_) {
            if (!job.stored) continue;
            job.text = prefs.GetLargeString(CacheKey(job.dataset), engine::json::kParsePadding);
            PublishStored(++read);
        }
    } catch (...) {
        PublishStored(jobs_.size());
        Join();
        throw;
    }
}

void ContentPreload::PublishStored(size_t read) {
    if (!storedKnown_.load(std::memory_order_relaxed)) {
        // Nothing was marked stored: the built-in texts are all there is.
        for (auto& job : jobs_) job.stored = false;
        storedKnown_.store(true, std::memory_order_release);
        storedKnown_.notify_one();
    }
    storedRead_.store(read, std::memory_order_release);
    storedRead_.notify_one();
}

void ContentPreload::WaitForStoredKnown() {
    storedKnown_.wait(false, std::memory_order_acquire);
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
    PublishStored(jobs_.size());  // ReadStored may not have run
    Join();
}

void ContentPreload::Join() {
    if (worker_.joinable()) worker_.join();
}

engine::json::NodePtr ContentPreload::Take(const std::string& dataset) {
    auto it =
        std::find_if(jobs_.begin(), jobs_.end(), [&](const Job& job) { return job.dataset == dataset; });
    if (it == jobs_.end()) return nullptr;
    if (!storedKnown_.load(std::memory_order_relaxed)) PublishStored(0);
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
