/*
 * Drives one request as a chain of asynchronous steps, Connect, OnConnected, Send, ReadHeader and
 * OnAnswer, each leading to the next. A redirect loops back to Connect with a new url_ and a fresh
 * stream, message and parser. Fail and Finish end the chain, and finished_ marks that end.
 * Handlers hold a shared_ptr to the transfer, which keeps it alive while an operation is pending,
 * and they check Gone() before they touch the stream.
 */
#include "engine/http/HttpTransfer.h"

#include <fmt/format.h>
#include <openssl/ssl.h>

#include <boost/asio/ip/address.hpp>
#include <boost/asio/ssl/host_name_verification.hpp>
#include <boost/beast/core/stream_traits.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/read.hpp>
#include <boost/beast/http/write.hpp>

#include "engine/http/ContentDecoder.h"

namespace engine {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

namespace {
bool IsRedirect(unsigned status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}
}  // namespace

HttpTransfer::HttpTransfer(net::io_context& io, TlsContextSource tls, HttpUrl url, HttpRequest request,
                           size_t maxBodyBytes, Done done)
    : io_(io),
      tls_(std::move(tls)),
      url_(std::move(url)),
      request_(std::move(request)),
      maxBodyBytes_(maxBodyBytes),
      done_(std::move(done)),
      resolver_(io) {}

void HttpTransfer::Start() {
    Connect();
}

void HttpTransfer::Abort() {
    // Set first, since closing makes pending operations complete with an error, and their handlers
    // must then find the transfer gone.
    finished_ = true;
    done_ = nullptr;
    resolver_.cancel();
    CloseStream();
}

HttpTransfer::PlainStream& HttpTransfer::Lowest() {
    // Needs a stream to exist: Connect makes either plain_ or secure_, and CloseStream returns
    // early when there is neither.
    return secure_ ? beast::get_lowest_layer(*secure_) : *plain_;
}

void HttpTransfer::CloseStream() {
    if (!plain_ && !secure_) return;
    beast::error_code ignored;
    // The error is ignored because the socket may never have connected.
    Lowest().socket().shutdown(tcp::socket::shutdown_both, ignored);
    Lowest().close();
}

void HttpTransfer::Connect() {
    // After a redirect the previous hop's stream is still here; it is not reused, even for the
    // same host.
    CloseStream();
    plain_.reset();
    secure_.reset();
    if (url_.tls) {
        std::string error;
        ssl::context* context = tls_(error);
        if (!context) return Fail("Cannot make a TLS context: " + error);
        secure_ = std::make_unique<SecureStream>(io_, *context);
    } else {
        plain_ = std::make_unique<PlainStream>(io_);
    }
    const unsigned short port = static_cast<unsigned short>(std::stoi(url_.port));
    // A numeric address needs no resolver (whose lookups run on a thread of their own).
    beast::error_code ec;
    const auto address = net::ip::make_address(url_.host, ec);
    if (!ec) {
        Lowest().async_connect(Endpoint(address, port),
                               [self = shared_from_this()](beast::error_code e) { self->OnConnected(e); });
        return;
    }
    resolver_.async_resolve(
        url_.host, url_.port,
        [self = shared_from_this()](beast::error_code e, tcp::resolver::results_type results) {
            // Without this check an aborted transfer would open a new connection here.
            if (self->Gone()) return;
            if (e) return self->Fail(fmt::format("Cannot resolve {}: {}", self->url_.host, e.message()));
            self->Lowest().async_connect(
                results, [self](beast::error_code e2, const Endpoint&) { self->OnConnected(e2); });
        });
}

void HttpTransfer::OnConnected(beast::error_code ec) {
    if (Gone()) return;
    if (ec) return Fail(fmt::format("Cannot connect to {}:{}: {}", url_.host, url_.port, ec.message()));
    if (!secure_) return Send();

    beast::error_code notAddress;
    net::ip::make_address(url_.host, notAddress);
    // Server name indication is for names only, never for address literals.
    if (notAddress && !SSL_set_tlsext_host_name(secure_->native_handle(), url_.host.c_str()))
        return Fail("Cannot set the TLS server name " + url_.host);
    // Adds to the certificate chain check that the certificate was issued for this host, which
    // after a redirect is the new one.
    secure_->set_verify_callback(ssl::host_name_verification(url_.host));
    secure_->async_handshake(ssl::stream_base::client, [self = shared_from_this()](beast::error_code e) {
        if (self->Gone()) return;
        if (e) return self->Fail(fmt::format("TLS with {} failed: {}", self->url_.host, e.message()));
        self->Send();
    });
}

void HttpTransfer::Send() {
    const bool post = request_.method == HttpRequest::Method::Post;
    // Cleared so that a POST's Content-Type and body do not carry over into a GET after a
    // redirect. It is a member because async_write needs it until the handler runs.
    message_ = {};
    message_.version(11);
    message_.method(post ? http::verb::post : http::verb::get);
    message_.target(url_.target);
    message_.set(http::field::host, url_.HostHeader());
    message_.set(http::field::user_agent, "Tamarind");
    message_.set(http::field::accept, "*/*");
    message_.set(http::field::accept_encoding, "gzip, deflate");
    // Asks the server to close after its answer, as each hop opens its own connection.
    message_.keep_alive(false);
    if (post) {
        message_.set(http::field::content_type, "application/x-www-form-urlencoded");
        message_.body() = HttpRequest::EncodeForm(request_.form);
    }
    // Must follow the body, from which it derives the Content-Length.
    message_.prepare_payload();

    WithStream([this](auto& stream) {
        http::async_write(stream, message_, [self = shared_from_this()](beast::error_code ec, size_t) {
            if (self->Gone()) return;
            if (ec) return self->Fail(fmt::format("Sending to {} failed: {}", self->url_.host, ec.message()));
            self->buffer_.clear();
            // A Beast parser reads a single message, so each hop needs a new one.
            self->parser_.emplace();
            self->parser_->header_limit(64 * 1024);
            // Replaces Beast's default cap and counts bytes as received; the decoder applies the
            // same number again to the decoded size.
            self->parser_->body_limit(self->maxBodyBytes_);
            self->WithStream([&self](auto& s) { self->ReadHeader(s); });
        });
    });
}

template <typename Stream>
void HttpTransfer::ReadHeader(Stream& stream) {
    http::async_read_header(
        stream, buffer_, *parser_, [this, self = shared_from_this(), &stream](beast::error_code ec, size_t) {
            if (Gone()) return;
            // The length is known before the body is read: a body over the cap is never received.
            const auto length = ec ? boost::none : parser_->content_length();
            if (ec == http::error::body_limit || (length && *length > maxBodyBytes_))
                return Fail(fmt::format("Response larger than {} bytes", maxBodyBytes_));
            if (ec)
                return Fail(fmt::format("Reading the answer from {} failed: {}", url_.host, ec.message()));
            // Goes on with the same buffer and parser, since buffer_ may already hold the start of
            // the body, read along with the header.
            http::async_read(stream, buffer_, *parser_, [this, self](beast::error_code e, size_t) {
                if (Gone()) return;
                // Catches bodies that announce no length, such as chunked ones.
                if (e == http::error::body_limit || (!e && parser_->get().body().size() > maxBodyBytes_))
                    return Fail(fmt::format("Response larger than {} bytes", maxBodyBytes_));
                if (e)
                    return Fail(fmt::format("Reading the answer from {} failed: {}", url_.host, e.message()));
                OnAnswer();
            });
        });
}

void HttpTransfer::OnAnswer() {
    auto& answer = parser_->get();
    const unsigned status = answer.result_int();
    // A redirect status without a Location counts as the final answer and ends as an HTTP error.
    if (IsRedirect(status) && answer.count(http::field::location) > 0) {
        // Counts before comparing: the fifth redirect tests 5 > 5 and is followed, the sixth tests
        // 6 > 5 and fails.
        if (++redirects_ > kMaxRedirects) return Fail(fmt::format("More than {} redirects", kMaxRedirects));
        const std::string location(answer[http::field::location]);
        std::string error;
        auto next = url_.Follow(location, error);
        if (!next) return Fail("Cannot follow the redirect to \"" + location + "\": " + error);
        // As browsers do: a 303, and a 301 or 302 after a POST, fetch the new address with GET.
        if (status == 303 ||
            (request_.method == HttpRequest::Method::Post && (status == 301 || status == 302))) {
            // A 307 or 308 does not come here, so a POST is sent again with its form.
            request_.method = HttpRequest::Method::Get;
            request_.form.clear();
        }
        url_ = std::move(*next);
        // Destroys the message behind `answer`, which must not be used from here on; location was
        // copied out for that reason.
        parser_.reset();
        return Connect();
    }

    HttpResponse response;
    response.status = static_cast<long>(status);
    std::string error;
    const auto coding = answer[http::field::content_encoding];
    // Moving the body out leaves the headers in place, so the view in coding stays valid until the
    // parser is reset.
    auto body = ContentDecoder::Decode(std::string_view(coding.data(), coding.size()),
                                       std::move(answer.body()), maxBodyBytes_, error);
    if (!body) {
        // The status is kept: a 200 with damaged data arrives as status 200 with an error and an
        // empty body.
        response.error = std::move(error);
    } else {
        response.body = std::move(*body);
        if (status < 200 || status >= 300) response.error = fmt::format("HTTP error {}", status);
    }
    parser_.reset();
    Finish(std::move(response));
}

void HttpTransfer::Fail(std::string error) {
    Finish(HttpResponse{0, {}, std::move(error)});
}

void HttpTransfer::Finish(HttpResponse response) {
    if (finished_) return;
    finished_ = true;
    CloseStream();
    // The callback may drop the owner's reference to this transfer; the running handler still
    // holds one.
    if (auto done = std::move(done_)) done(std::move(response));
}

}  // namespace engine
