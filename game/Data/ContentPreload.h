#pragma once

#include <atomic>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "engine/json/JsonNode.h"

namespace Tamarind::Data {

// The start-up's content parse, moved off the game thread. The worker starts
// first of all, before the store is open, and parses the built-in text of each
// dataset in use ("Data/" + dataset, read through a Resources of its own) while
// the game thread opens the store and loads the profile. Then the game thread
// reads the cached copies (ReadStored) and hands each to the worker, which
// parses it in place of the built-in one. `Model::Init` takes a dataset's
// parsed root from here, once; a dataset not preloaded, or whose text did not
// parse, loads as before. A cached copy of megabytes is only checked here: its
// records are built when the game first reads them, on the game thread
// (ParseDeferred).
//
// Only the game thread touches this object; the worker touches only the jobs'
// texts and roots, each stored flag and text once the game thread has
// published it (storedKnown_, storedRead_), and the roots are handed over when
// it has been joined.
class ContentPreload {
public:
    // Starts the worker on the built-in texts.
    explicit ContentPreload(const std::vector<std::string>& datasets);
    // Joins the worker.
    ~ContentPreload();
    ContentPreload(const ContentPreload&) = delete;
    ContentPreload& operator=(const ContentPreload&) = delete;

    // Reads the cached copies from the store for the worker (the caller has dropped outdated
    // caches first). Once only; without it the built-in texts are all there is.
    void ReadStored();

    // The parsed root of `dataset`, waiting for the worker if need be; nullptr
    // when not preloaded, already taken, or the text did not parse.
    engine::json::NodePtr Take(const std::string& dataset);

    // The preload `Model::Init` consults (none unless the app made one).
    static ContentPreload* Current();
    static void SetCurrent(std::unique_ptr<ContentPreload> preload);

private:
    struct Job {
        std::string dataset;
        bool stored = false;              // a copy is in the store (known once storedKnown_)
        std::optional<std::string> text;  // that copy, once read
        engine::json::NodePtr root;
    };
    // On the worker: until the game thread has said which are stored, and until it has read
    // `count` stored copies.
    void WaitForStoredKnown();
    void WaitForStored(size_t count);
    // On the game thread: no (more) stored copies are coming; the worker may finish.
    void PublishStored(size_t read);
    void Join();
    static std::string CacheKey(const std::string& dataset);

    std::vector<Job> jobs_;
    std::atomic<bool> storedKnown_{false};
    std::atomic<size_t> storedRead_{0};
    std::thread worker_;
};

}  // namespace Tamarind::Data
