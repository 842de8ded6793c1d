/*
 * Carries each request from Send to its callback through two shared pieces: requests_, which holds
 * the waiting callbacks, and finished_, the queue that the network thread fills under
 * finishedMutex_. Poll empties that queue on a runtime frame, and Finish matches each answer to
 * its entry by id. Whichever removes the entry first, an answer, a time-out or Cancel, settles the
 * request, and later arrivals for that id are dropped.
 */
#include "engine/http/HttpClient.h"

#include <fmt/format.h>

#include <chrono>

#include "engine/http/HttpNetwork.h"
#include "engine/http/HttpUrl.h"

namespace engine {

namespace {
std::shared_ptr<HttpClient>& Slot() {
    static std::shared_ptr<HttpClient> current;
    return current;
}
}  // namespace

HttpClient::HttpClient(std::shared_ptr<Runtime> runtime) : runtime_(std::move(runtime)) {
    runtime_->OnFrame(this, [this](double) { Poll(); });
}

HttpClient::~HttpClient() {
    // The frame and time-out callbacks capture this, so they must stop before the members go.
    runtime_->StopAll(this);
    network_.reset();  // aborts the transfers in flight and joins the network thread
}

HttpClient& HttpClient::Current() {
    auto& slot = Slot();
    if (!slot) slot = std::make_shared<HttpClient>(Runtime::CurrentShared());
    return *slot;
}

void HttpClient::SetCurrent(std::shared_ptr<HttpClient> client) {
    Slot() = std::move(client);
}

HttpClient::RequestId HttpClient::Send(HttpRequest request, std::function<void(HttpResponse)> done) {
    const RequestId id = nextId_++;
    // Registered before anything can fail, because Finish drops an answer whose id has no entry.
    requests_.emplace(id, Pending{std::move(done), 0});

    std::string error;
    auto url = HttpUrl::Parse(request.url, error);
    if (!url) {
        Queue(id, HttpResponse{0, {}, "Cannot fetch \"" + request.url + "\": " + error});
        return id;
    }
    if (request.timeoutSeconds > 0) {
        const double seconds = request.timeoutSeconds;
        requests_[id].timeout = runtime_->After(this, seconds, [this, id, seconds] {
            Finish(id, HttpResponse{0, {}, fmt::format("Request timed out after {} s", seconds)});
        });
    }
    if (!network_)
        network_ = std::make_unique<HttpNetwork>(
            kMaxBodyBytes,
            [this](uint64_t finishedId, HttpResponse response) { Queue(finishedId, std::move(response)); });
    network_->Start(id, std::move(*url), std::move(request));
    return id;
}

void HttpClient::Queue(RequestId id, HttpResponse response) {
    {
        std::lock_guard lock(finishedMutex_);
        finished_.emplace_back(id, std::move(response));
    }
    finishedSignal_.notify_all();
}

void HttpClient::Cancel(RequestId id) {
    auto it = requests_.find(id);
    if (it == requests_.end()) return;
    runtime_->Cancel(it->second.timeout);
    requests_.erase(it);
    if (network_) network_->Cancel(id);
}

void HttpClient::Finish(RequestId id, HttpResponse response) {
    auto it = requests_.find(id);
    if (it == requests_.end()) return;
    // Moved out because Cancel erases the entry. The callback runs last, so it may itself call
    // Send or Cancel.
    auto done = std::move(it->second.done);
    Cancel(id);
    if (done) done(std::move(response));
}

void HttpClient::Poll() {
    std::vector<std::pair<RequestId, HttpResponse>> finished;
    {
        std::lock_guard lock(finishedMutex_);
        if (finished_.empty()) return;
        // Swapped out so that callbacks run with the mutex free: one that sends an unparsable
        // address reaches Queue, which takes the same mutex.
        finished.swap(finished_);
    }
    // Answers of requests cancelled meanwhile find no entry and are dropped.
    for (auto& [id, response] : finished) Finish(id, std::move(response));
}

void HttpClient::WaitForActivity(int milliseconds) {
    if (requests_.empty() || milliseconds <= 0) return;
    std::unique_lock lock(finishedMutex_);
    // The predicate also catches an answer queued before the wait began, whose signal has already
    // passed.
    finishedSignal_.wait_for(lock, std::chrono::milliseconds(milliseconds),
                             [this] { return !finished_.empty(); });
}

}  // namespace engine
