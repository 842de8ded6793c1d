#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/http/HttpRequest.h"
#include "engine/runtime/Runtime.h"

namespace engine {

class HttpNetwork;

// HTTP for the game thread. The transfers run on a network thread of the
// client's own (Boost.Beast, TLS through OpenSSL), started at the first
// request; finished answers wait there until the runtime's next frame, so every
// answer is delivered on the game thread, never inside Send. Time-outs run on
// the runtime clock. Only http and https addresses are fetched (the address
// comes from content), redirects at most 5 times between them; gzip and
// deflate answers are decoded; bodies are capped at kMaxBodyBytes.
//
//   client.Send(HttpRequest::Get(url, 5), [](HttpResponse r) { ... });
//   HttpResponse r = co_await Fetch(request);   // from a Task (see Fetch.h)
class HttpClient {
public:
    using RequestId = uint64_t;
    static constexpr size_t kMaxBodyBytes = 64u * 1024u * 1024u;

    explicit HttpClient(std::shared_ptr<Runtime> runtime);
    ~HttpClient();
    HttpClient(const HttpClient&) = delete;
    HttpClient& operator=(const HttpClient&) = delete;

    // The process-wide client, polled by the runtime that was current when it
    // was first used. A test that replaces the runtime replaces the client too.
    static HttpClient& Current();
    static void SetCurrent(std::shared_ptr<HttpClient> client);

    // Starts a request; `done` runs on the game thread during a later frame,
    // exactly once unless the request is cancelled first.
    RequestId Send(HttpRequest request, std::function<void(HttpResponse)> done);
    // Drops a request; its `done` never runs.
    void Cancel(RequestId id);
    size_t InFlight() const { return requests_.size(); }

    // Blocks for at most `milliseconds` until an answer has arrived,
    // so a loop that waits for answers does not spin. Returns at once when
    // nothing is in flight.
    void WaitForActivity(int milliseconds);

    Runtime& runtime() const { return *runtime_; }

private:
    struct Pending {
        std::function<void(HttpResponse)> done;
        CallId timeout = 0;
    };
    void Poll();
    void Finish(RequestId id, HttpResponse response);
    // From any thread: queues an answer for the next frame.
    void Queue(RequestId id, HttpResponse response);

    std::shared_ptr<Runtime> runtime_;
    RequestId nextId_ = 1;
    std::map<RequestId, Pending> requests_;
    std::mutex finishedMutex_;
    std::condition_variable finishedSignal_;
    std::vector<std::pair<RequestId, HttpResponse>> finished_;
    std::unique_ptr<HttpNetwork> network_;  // last: its thread ends before the queue goes
};

}  // namespace engine
