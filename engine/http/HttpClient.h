#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>

#include "engine/http/HttpRequest.h"
#include "engine/runtime/Runtime.h"

namespace engine {

// HTTP on the game thread: libcurl's multi interface, polled once per frame
// by the runtime, so no thread of its own and every answer is delivered on the
// game thread, never inside Send. Time-outs run on the runtime clock. Only
// http and https addresses are fetched (the address comes from content).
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

    // Blocks for at most `milliseconds` until a request has network activity,
    // so a loop that waits for answers does not spin. Returns at once when
    // nothing is in flight.
    void WaitForActivity(int milliseconds);

    Runtime& runtime() const { return *runtime_; }

private:
    struct Transfer;
    void Poll();
    void Finish(RequestId id, HttpResponse response);

    std::shared_ptr<Runtime> runtime_;
    void* multi_ = nullptr;  // CURLM*
    RequestId nextId_ = 1;
    std::map<RequestId, std::unique_ptr<Transfer>> requests_;
};

}  // namespace engine
