#pragma once

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ssl/context.hpp>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "engine/http/HttpRequest.h"
#include "engine/http/HttpUrl.h"

namespace engine {

class HttpTransfer;

// The HTTP client's network thread: runs the transfers and hands each answer
// to `deliver` on that thread. Start and Cancel may be called from any thread;
// the destructor aborts what is left and joins the thread.
class HttpNetwork {
public:
    using Deliver = std::function<void(uint64_t id, HttpResponse response)>;

    HttpNetwork(size_t maxBodyBytes, Deliver deliver);
    ~HttpNetwork();
    HttpNetwork(const HttpNetwork&) = delete;
    HttpNetwork& operator=(const HttpNetwork&) = delete;

    void Start(uint64_t id, HttpUrl url, HttpRequest request);
    // The answer of a cancelled transfer is never delivered.
    void Cancel(uint64_t id);

private:
    boost::asio::ssl::context* TlsContext(std::string& error);

    size_t maxBodyBytes_;
    Deliver deliver_;
    // Made at the first https request: reading the system's trusted certificates costs tens of
    // milliseconds that a start which fetches nothing over TLS should not pay.
    std::optional<boost::asio::ssl::context> tls_;  // outlives the streams inside `io_`
    std::string tlsError_;
    boost::asio::io_context io_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> work_;
    std::map<uint64_t, std::shared_ptr<HttpTransfer>> transfers_;  // network thread only
    std::thread thread_;
};

}  // namespace engine
