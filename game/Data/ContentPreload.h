#pragma once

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
// text did not parse, loads as before.
//
// Only the game thread touches this object; the worker touches only the jobs'
// texts and roots, which are handed over when it has been joined, and reads
// the built-in files through a Resources of its own.
class ContentPreload {
public:
    // Reads the cached texts now (the caller has dropped outdated caches first)
    // and starts the worker.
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
        std::optional<std::string> cached;  // the stored copy, when there is one
        engine::json::NodePtr root;
    };
    void Join();

    std::vector<Job> jobs_;
    std::thread worker_;
};

}  // namespace Tamarind::Data
