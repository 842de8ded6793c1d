#pragma once

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/core/tcp_stream.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/parser.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/beast/ssl/ssl_stream.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "engine/http/HttpRequest.h"
#include "engine/http/HttpUrl.h"

namespace engine {

// One request on the network thread, through its redirects: resolve, connect,
// TLS with the peer's certificate and host name verified, send, read the
// answer (its body capped), decode it. Every step runs on the I/O context's
// thread; `done` runs there once, unless the transfer is aborted first.
class HttpTransfer : public std::enable_shared_from_this<HttpTransfer> {
public:
    static constexpr int kMaxRedirects = 5;

    using Done = std::function<void(HttpResponse)>;
    // Hands out the TLS context, made at the first https connection; nullptr with a reason.
    using TlsContextSource = std::function<boost::asio::ssl::context*(std::string& error)>;

    HttpTransfer(boost::asio::io_context& io, TlsContextSource tls, HttpUrl url, HttpRequest request,
                 size_t maxBodyBytes, Done done);

    void Start();
    // Closes the connection; `done` never runs.
    void Abort();

private:
    using PlainStream = boost::beast::tcp_stream;
    using SecureStream = boost::beast::ssl_stream<boost::beast::tcp_stream>;
    using Endpoint = boost::asio::ip::tcp::endpoint;

    void Connect();
    void OnConnected(boost::beast::error_code ec);
    void Send();
    template <typename Stream>
    void ReadHeader(Stream& stream);
    void OnAnswer();
    void Fail(std::string error);
    void Finish(HttpResponse response);
    void CloseStream();
    PlainStream& Lowest();
    bool Gone() const { return finished_; }

    // Runs `f` with whichever stream this hop uses.
    template <typename F>
    void WithStream(F&& f) {
        if (secure_) {
            f(*secure_);
        } else {
            f(*plain_);
        }
    }

    boost::asio::io_context& io_;
    TlsContextSource tls_;
    HttpUrl url_;
    HttpRequest request_;
    size_t maxBodyBytes_;
    Done done_;
    boost::asio::ip::tcp::resolver resolver_;
    std::unique_ptr<PlainStream> plain_;
    std::unique_ptr<SecureStream> secure_;
    boost::beast::http::request<boost::beast::http::string_body> message_;
    boost::beast::flat_buffer buffer_;
    std::optional<boost::beast::http::response_parser<boost::beast::http::string_body>> parser_;
    int redirects_ = 0;
    bool finished_ = false;
};

}  // namespace engine
