#pragma once

#include <coroutine>
#include <utility>

#include "engine/http/HttpClient.h"

namespace engine {

// Awaits one HTTP request from a Task:
//   HttpResponse r = co_await Fetch(HttpRequest::Get(url, timeout));
// Ending the task while it waits cancels the request.
class Fetch {
public:
    explicit Fetch(HttpRequest request, HttpClient& client = HttpClient::Current())
        : client_(&client), request_(std::move(request)) {}
    Fetch(const Fetch&) = delete;
    Fetch& operator=(const Fetch&) = delete;
    ~Fetch() {
        if (id_) client_->Cancel(id_);
    }

    bool await_ready() const noexcept { return false; }
    template <typename P>
    void await_suspend(std::coroutine_handle<P> handle) {
        Flow* flow = handle.promise().flow();
        id_ = client_->Send(std::move(request_), [this, flow, handle](HttpResponse response) {
            id_ = 0;
            response_ = std::move(response);
            flow->runtime->Resume(flow, handle);
        });
    }
    HttpResponse await_resume() { return std::move(response_); }

private:
    HttpClient* client_;
    HttpRequest request_;
    HttpClient::RequestId id_ = 0;
    HttpResponse response_;
};

}  // namespace engine
