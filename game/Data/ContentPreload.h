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

// The start-up's content parse, moved off the game thread: the text of each
// dataset in use (its cached copy, read here from the store, else the built-in
// one, read on the worker) is parsed on a worker thread while the game thread
// loads the layouts and makes the title screen. `Model::Init` takes a
// dataset's parsed root from here, once; a dataset not preloaded, or whose
// text did not parse, loads as before. A cached copy of megabytes is only
// checked here: its records are built when the game first reads them, on the
// game thread (ParseDeferred).
//
// Only the game thread touches this object; the worker touches only the jobs'
// texts (a stored one once the game thread has counted it read) and roots,
// which are handed over when it has been joined, and reads the built-in files
// through a Resources of its own.
class ContentPreload {
public:
    // Starts the worker and reads the stored texts for it (the caller has
    // dropped outdated caches first).
    explicit ContentPreload(const std::vector<std::string>& datasets);
    // Joins the worker.
    ~ContentPreload();
    ContentPreload(const ContentPreload&) = delete;
    ContentPreload& operator=(const ContentPreload&) = delete;

    // The parsed root of `dataset`, waiting for the worker if need be; nullptr
    // when not preloaded, already taken, or the text did not parse.
    engine::json::NodePtr Take(const std::string& dataset);

    // The preload `Model::Init` consults (none unless the app made one).
    static ContentPreload* Current();
    static void SetCurrent(std::unique_ptr<ContentPreload> preload);

private:
    struct Job {
        std::string dataset;
        bool stored;                      // a copy is in the store
        std::optional<std::string> text;  // that copy, once read
        engine::json::NodePtr root;
    };
    // On the worker: until the game thread has read `count` stored copies.
    void WaitForStored(size_t count);
    void Join();
    static std::string CacheKey(const std::string& dataset);

    std::vector<Job> jobs_;
    std::atomic<size_t> storedRead_{0};
    std::thread worker_;
};

}  // namespace Tamarind::Data
