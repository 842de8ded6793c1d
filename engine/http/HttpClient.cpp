#include "engine/http/HttpClient.h"

#include <curl/curl.h>
#include <fmt/format.h>

#include <cmath>
#include <mutex>
#include <optional>
#include <vector>

#include "engine/log/Log.h"

namespace engine {

namespace {
std::shared_ptr<HttpClient>& Slot() {
    static std::shared_ptr<HttpClient> current;
    return current;
}

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

CURLM* Multi(void* m) {
    return static_cast<CURLM*>(m);
}
}  // namespace

struct HttpClient::Transfer {
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    std::string postBody;
    std::string body;
    bool tooLarge = false;
    char errorBuffer[CURL_ERROR_SIZE] = {};
    CallId timeout = 0;
    std::function<void(HttpResponse)> done;
    // Failures found before the transfer started are answered on the next poll.
    std::optional<HttpResponse> early;

    ~Transfer() {
        if (easy) curl_easy_cleanup(easy);
        curl_slist_free_all(headers);
    }

    static size_t Write(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        const size_t n = size * count;
        if (t->body.size() + n > kMaxBodyBytes) {
            t->tooLarge = true;
            return 0;  // makes curl stop with a write error
        }
        t->body.append(data, n);
        return n;
    }
};

HttpClient::HttpClient(std::shared_ptr<Runtime> runtime) : runtime_(std::move(runtime)) {
    GlobalInit();
    multi_ = curl_multi_init();
    runtime_->OnFrame(this, [this](double) { Poll(); });
}

HttpClient::~HttpClient() {
    runtime_->StopAll(this);
    for (auto& [id, t] : requests_)
        if (t->easy && !t->early) curl_multi_remove_handle(Multi(multi_), t->easy);
    requests_.clear();
    curl_multi_cleanup(Multi(multi_));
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
    auto t = std::make_unique<Transfer>();
    t->done = std::move(done);
    t->easy = curl_easy_init();
    CURL* e = t->easy;

    const bool schemeOk = request.url.rfind("http://", 0) == 0 || request.url.rfind("https://", 0) == 0;
    if (!e || !schemeOk) {
        t->early = HttpResponse{0, {}, "Cannot fetch \"" + request.url + "\": not an http or https address"};
        requests_.emplace(id, std::move(t));
        return id;
    }
    curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t->errorBuffer);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Transfer::Write);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, t.get());
    curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
    if (request.method == HttpRequest::Method::Post) {
        t->postBody = HttpRequest::EncodeForm(request.form);
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->postBody.c_str());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->postBody.size()));
        // curl would otherwise wait for "100 Continue" before sending a large save.
        t->headers = curl_slist_append(t->headers, "Expect:");
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, t->headers);
    }
    curl_easy_setopt(e, CURLOPT_PRIVATE, reinterpret_cast<void*>(static_cast<uintptr_t>(id)));

    if (request.timeoutSeconds > 0) {
        const double seconds = request.timeoutSeconds;
        t->timeout = runtime_->After(this, seconds, [this, id, seconds] {
            Finish(id, HttpResponse{0, {}, fmt::format("Request timed out after {} s", seconds)});
        });
    }
    if (CURLMcode rc = curl_multi_add_handle(Multi(multi_), e); rc != CURLM_OK) {
        runtime_->Cancel(t->timeout);
        t->early = HttpResponse{0, {}, curl_multi_strerror(rc)};
    }
    requests_.emplace(id, std::move(t));
    return id;
}

void HttpClient::Cancel(RequestId id) {
    auto it = requests_.find(id);
    if (it == requests_.end()) return;
    std::unique_ptr<Transfer> t = std::move(it->second);
    requests_.erase(it);
    runtime_->Cancel(t->timeout);
    if (t->easy && !t->early) curl_multi_remove_handle(Multi(multi_), t->easy);
}

void HttpClient::Finish(RequestId id, HttpResponse response) {
    auto it = requests_.find(id);
    if (it == requests_.end()) return;
    auto done = std::move(it->second->done);
    Cancel(id);
    if (done) done(std::move(response));
}

void HttpClient::Poll() {
    if (requests_.empty()) return;
    std::vector<std::pair<RequestId, HttpResponse>> finished;
    for (auto& [id, t] : requests_)
        if (t->early) finished.emplace_back(id, *t->early);

    // A transfer goes through several steps (connect, send, answer); those
    // whose sockets are ready at once run in this frame, so an answer never
    // waits for frames that a window paces to the display.
    constexpr int kStepsPerFrame = 8;
    int running = 0;
    for (int step = 0; step < kStepsPerFrame; ++step) {
        curl_multi_perform(Multi(multi_), &running);
        int ready = 0;
        if (running == 0 || curl_multi_poll(Multi(multi_), nullptr, 0, 0, &ready) != CURLM_OK || ready == 0)
            break;
    }
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(Multi(multi_), &queued)) {
        if (msg->msg != CURLMSG_DONE) continue;
        void* priv = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &priv);
        const auto id = static_cast<RequestId>(reinterpret_cast<uintptr_t>(priv));
        auto it = requests_.find(id);
        if (it == requests_.end()) continue;
        Transfer& t = *it->second;
        HttpResponse r;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_RESPONSE_CODE, &r.status);
        r.body = std::move(t.body);
        const CURLcode code = msg->data.result;
        if (code != CURLE_OK) {
            r.error = t.tooLarge         ? fmt::format("Response larger than {} bytes", kMaxBodyBytes)
                      : t.errorBuffer[0] ? std::string(t.errorBuffer)
                                         : std::string(curl_easy_strerror(code));
        } else if (r.status < 200 || r.status >= 300) {
            r.error = fmt::format("HTTP error {}", r.status);
        }
        finished.emplace_back(id, std::move(r));
    }
    // Answer after the scan: a callback may start or cancel requests.
    for (auto& [id, response] : finished) Finish(id, std::move(response));
}

void HttpClient::WaitForActivity(int milliseconds) {
    if (requests_.empty() || milliseconds <= 0) return;
    for (const auto& [id, t] : requests_)
        if (t->early) return;  // answered by the next poll
    int fds = 0;
    curl_multi_poll(Multi(multi_), nullptr, 0, milliseconds, &fds);
}

}  // namespace engine
