/*
 * Runs a Socket.IO session over one WebSocket, split between the game thread and a network thread
 * that runs `io`. Calls from the game are posted to `io`, where `Impl` opens a connection, reads
 * its packets and watches for silence; events travel back through `Deliver`, which queues them on
 * the runtime so handlers run inside a frame. Each `Connect` or `Close` takes a new epoch number,
 * and results carrying an older one are discarded on arrival. A lost connection is retried with
 * growing pauses under the same epoch. Settings and session id are shared under mutexes, while the
 * connection state belongs to the network thread.
 */
#include "engine/socketio/SocketIoClient.h"

#include <openssl/ssl.h>

#include <algorithm>
#include <boost/asio/ssl.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>
#include <chrono>
#include <deque>
#include <optional>
#include <thread>

#include "engine/http/HttpUrl.h"
#include "engine/json/JsonParser.h"
#include "engine/log/Log.h"

namespace engine {

namespace beast = boost::beast;
namespace websocket = beast::websocket;
namespace net = boost::asio;
namespace ssl = net::ssl;
using tcp = net::ip::tcp;

namespace {

// Big enough for a whole save travelling as a fighter record.
constexpr size_t kMaxMessageBytes = 16u * 1024u * 1024u;

// The WebSocket request's endpoint: ws and wss stand for http and https, the address is split
// as an HTTP one, and Engine.IO's path and query are added to its target.
using Endpoint = HttpUrl;

std::optional<Endpoint> ParseUrl(const std::string& url, std::string& error) {
    const auto schemeEnd = url.find("://");
    if (schemeEnd == std::string::npos) {
        error = "no scheme in \"" + url + "\"";
        return std::nullopt;
    }
    std::string scheme = url.substr(0, schemeEnd);
    // The lambda takes unsigned char because `tolower` is undefined for negative values, which
    // bytes above 127 would be where char is signed.
    std::transform(scheme.begin(), scheme.end(), scheme.begin(),
                   [](unsigned char c) { return std::tolower(c); });
    const bool tls = scheme == "https" || scheme == "wss";
    if (!tls && scheme != "http" && scheme != "ws") {
        error = "unsupported scheme \"" + scheme + "\"";
        return std::nullopt;
    }
    auto endpoint = HttpUrl::Parse((tls ? "https" : "http") + url.substr(schemeEnd), error);
    if (!endpoint) return std::nullopt;
    std::string path = endpoint->target, query;
    if (const auto q = path.find('?'); q != std::string::npos) {
        query = path.substr(q + 1);
        path = path.substr(0, q);
    }
    // A bare root gets Socket.IO's default path: target "/?room=7" becomes
    // "/socket.io/?EIO=4&transport=websocket&room=7", while "/play" becomes
    // "/play/?EIO=4&transport=websocket".
    if (path == "/") path = "/socket.io/";
    if (path.back() != '/') path += '/';
    endpoint->target = path + "?EIO=4&transport=websocket" + (query.empty() ? "" : "&" + query);
    return endpoint;
}

json::NodePtr Leaf(std::string text) {
    return json::JsonNode::MakeLeaf(std::move(text));
}

}  // namespace

// What the network thread needs of one live WebSocket, plain or TLS.
struct Connection {
    virtual ~Connection() = default;
    virtual void Start() = 0;
    // Takes one complete Engine.IO text packet; it may be called before the WebSocket is open, and
    // the packet then waits its turn.
    virtual void Send(std::string text) = 0;
    // Ends the connection; `graceful` says goodbye first.
    virtual void Shutdown(bool graceful) = 0;
};

// The network thread's half of the client. Member order matters: `sslContext` and `io` come before
// the timers and `current`, so they are destroyed after them, and handlers still held by `io` are
// released while the TLS context exists.
struct SocketIoClient::Impl {
    explicit Impl(SocketIoClient& owner)
        : client(owner), work(net::make_work_guard(io)), watchdog(io), retry(io) {
        // Started in the constructor body, not the initialiser list, so the thread sees every
        // member already built, including those declared after `thread`.
        thread = std::thread([this] { io.run(); });
    }
    // `stop()` makes `run()` return without waiting for outstanding network operations, so the
    // join does not hang on a slow peer. Work not yet run by then is discarded. The join must come
    // before the members are destroyed, because handlers use them.
    ~Impl() {
        net::post(io, [this] { Drop(false); });
        work.reset();
        io.stop();
        if (thread.joinable()) thread.join();
    }

    // --- everything below runs on the network thread ---
    void StartConnecting(uint64_t epoch, std::string url, std::string caFile, double timeoutSeconds);
    void OnText(Connection* from, const std::string& text);
    void OnSocketIo(const std::string& packet);
    void OnFailure(Connection* from, const std::string& reason);
    // Connection gone: tell the game, maybe try again.
    void Lost(const std::string& reason, bool mayReconnect);
    // Forgetting `current` does not destroy the connection at once: its pending handlers hold
    // shared pointers to it, so a graceful goodbye can finish in the background. Anything it still
    // reports is ignored, as it no longer matches `current`.
    void Drop(bool graceful) {
        watchdog.cancel();
        if (current) current->Shutdown(graceful);
        current.reset();
    }
    // There is one deadline at a time: setting a new expiry cancels the earlier wait, which
    // completes with an error and does nothing. Call it after `current` is set, since the deadline
    // applies to that connection alone.
    void Arm(double seconds, std::string reason) {
        watchdog.expires_after(std::chrono::milliseconds(static_cast<long long>(seconds * 1000)));
        watchdog.async_wait(
            [this, reason = std::move(reason), armedFor = current.get()](beast::error_code ec) {
                // The pointer comparison covers a wait that had already expired and was queued
                // when its connection was dropped or replaced.
                if (!ec && current.get() == armedFor && current) Lost(reason, true);
            });
    }
    void ScheduleRetry();

    SocketIoClient& client;
    // Made at the first wss connection: a TLS context and the system's trusted certificates cost
    // tens of milliseconds, which a game that never plays online should not pay at every start.
    std::optional<ssl::context> sslContext;  // outlives the connections inside `io`
    net::io_context io;
    net::executor_work_guard<net::io_context::executor_type> work;
    // The last certificate file loaded into `sslContext`, remembered so that a retry does not read
    // it again.
    std::string loadedCaFile;
    std::thread thread;
    std::shared_ptr<Connection> current;
    net::steady_timer watchdog;
    net::steady_timer retry;
    uint64_t epoch = 0;  // the user's Connect/Close this work belongs to
    std::string url;
    std::string caFile;
    double connectTimeout = 5;
    double pingWindow = 45;  // ping interval + ping time-out, from the open packet
    double retryDelay = 1;
    bool sessionOpen = false;  // the namespace connect was answered
};

namespace {

// One WebSocket attempt, from name lookup through TCP, optional TLS and the upgrade to the read
// loop. Each asynchronous step captures a shared pointer to the object, which keeps it alive until
// its last handler returns. It needs to be owned by a shared_ptr before `Start`, and it is not
// reused: a retry builds a new one.
template <bool Tls>
class WsConnection : public Connection, public std::enable_shared_from_this<WsConnection<Tls>> {
    using Lowest = beast::tcp_stream;
    using Stream =
        std::conditional_t<Tls, websocket::stream<beast::ssl_stream<Lowest>>, websocket::stream<Lowest>>;

public:
    WsConnection(SocketIoClient::Impl& impl, Endpoint endpoint)
        : impl_(impl), endpoint_(std::move(endpoint)), resolver_(impl.io), ws_(MakeStream()) {}

    void Start() override {
        resolver_.async_resolve(
            endpoint_.host, endpoint_.port,
            [self = this->shared_from_this()](beast::error_code ec, tcp::resolver::results_type r) {
                if (ec) return self->Fail("cannot resolve " + self->endpoint_.host + ": " + ec.message());
                self->OnResolved(r);
            });
    }

    void Send(std::string text) override {
        // Refusing text once closing has begun keeps the "41" goodbye the last packet in the
        // queue.
        if (closed_ || closing_) return;
        outbox_.push_back(std::move(text));
        if (open_ && !writing_) WriteNext();
    }

    void Shutdown(bool graceful) override {
        if (closed_ || closing_) return;
        resolver_.cancel();
        // Before the upgrade completes there is no WebSocket to say goodbye on, so even a graceful
        // shutdown just closes the socket.
        if (!graceful || !open_) {
            closed_ = true;
            CloseSocket();
            return;
        }
        // What was emitted before the close still goes (a last move must reach
        // the peer), then Socket.IO's own goodbye and a WebSocket close.
        outbox_.push_back("41");
        closing_ = true;
        // With a write under way, its completion handler carries on through the queue to "41" and
        // then starts the WebSocket close; starting another here would overlap two writes.
        if (!writing_) WriteNext();
    }

private:
    // The TLS variant dereferences `sslContext`, so `StartConnecting` must have created it first.
    // The constructor can call this because `impl_` is declared, and so initialised, before `ws_`.
    Stream MakeStream() {
        if constexpr (Tls)
            return Stream(impl_.io, *impl_.sslContext);
        else
            return Stream(impl_.io);
    }

    Lowest& lowest() { return beast::get_lowest_layer(ws_); }

    // Closing the socket makes outstanding operations complete with an error, which lets their
    // handlers release the object. Errors are ignored because the socket may never have been
    // connected.
    void CloseSocket() {
        beast::error_code ignored;
        lowest().socket().shutdown(tcp::socket::shutdown_both, ignored);
        lowest().socket().close(ignored);
    }

    // A deliberate shutdown also makes pending operations fail; the guard keeps those errors from
    // being reported as a lost connection.
    void Fail(const std::string& reason) {
        if (closed_ || closing_) return;
        impl_.OnFailure(this, reason);
    }

    void OnResolved(const tcp::resolver::results_type& results) {
        // A successful completion may already be queued when `Shutdown` runs, so each connecting
        // step checks again before it goes further.
        if (closed_) return;
        lowest().async_connect(results,
                               [self = this->shared_from_this()](beast::error_code ec, const tcp::endpoint&) {
                                   if (ec)
                                       return self->Fail("cannot connect to " + self->endpoint_.host + ":" +
                                                         self->endpoint_.port + ": " + ec.message());
                                   self->OnConnected();
                               });
    }

    void OnConnected() {
        if (closed_) return;
        // Turns off Nagle's algorithm, so small packets are not held back to be merged with later
        // ones.
        lowest().socket().set_option(tcp::no_delay(true));
        if constexpr (Tls) {
            auto& tls = ws_.next_layer();
            // Names the host in the handshake so that a server with several certificates can pick
            // the right one. The callback set next then requires the certificate to match that
            // same host, besides being signed by a trusted authority.
            if (!SSL_set_tlsext_host_name(tls.native_handle(), endpoint_.host.c_str()))
                return Fail("cannot set the TLS server name");
            tls.set_verify_callback(ssl::host_name_verification(endpoint_.host));
            tls.async_handshake(ssl::stream_base::client,
                                [self = this->shared_from_this()](beast::error_code ec) {
                                    if (ec)
                                        return self->Fail("TLS handshake with " + self->endpoint_.host +
                                                          " failed: " + ec.message());
                                    self->Upgrade();
                                });
        } else {
            Upgrade();
        }
    }

    void Upgrade() {
        if (closed_) return;
        // The suggested client settings limit the handshake but set no idle time-out, so a silent
        // peer is detected by `Impl`'s watchdog. The options here have to be set before the
        // handshake starts.
        ws_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::client));
        ws_.read_message_max(kMaxMessageBytes);
        ws_.set_option(websocket::stream_base::decorator([](websocket::request_type& request) {
            request.set(beast::http::field::user_agent, "tamarind");
        }));
        // An IPv6 address needs brackets to separate it from the port: "::1" with port 443 gives
        // "[::1]:443".
        const std::string host =
            endpoint_.host.find(':') != std::string::npos ? "[" + endpoint_.host + "]" : endpoint_.host;
        ws_.async_handshake(host + ":" + endpoint_.port, endpoint_.target,
                            [self = this->shared_from_this()](beast::error_code ec) {
                                if (ec) return self->Fail("WebSocket handshake failed: " + ec.message());
                                self->open_ = true;
                                self->ws_.text(true);
                                self->Read();
                                // Sends what was queued while connecting, which `Send` could not
                                // start writing because `open_` was still false.
                                if (!self->outbox_.empty() && !self->writing_) self->WriteNext();
                            });
    }

    // Keeps one read outstanding by starting the next from the completion handler. The buffer is
    // emptied after each message, since `async_read` appends to what is already there.
    void Read() {
        ws_.async_read(inbox_, [self = this->shared_from_this()](beast::error_code ec, size_t) {
            if (self->closed_ || self->closing_) return;
            if (ec) {
                const bool byPeer = ec == websocket::error::closed;
                return self->Fail(byPeer ? "transport close" : "transport error: " + ec.message());
            }
            if (self->ws_.got_text()) {
                const std::string text = beast::buffers_to_string(self->inbox_.data());
                self->inbox_.consume(self->inbox_.size());
                self->impl_.OnText(self.get(), text);
            } else {
                self->inbox_.consume(self->inbox_.size());  // binary attachments are not used
            }
            // `OnText` can end this very connection, for example on a close packet, so the flag is
            // checked again; `self` keeps the object valid until then.
            if (!self->closed_) self->Read();
        });
    }

    // Writes one message at a time, as the stream allows no overlapping writes. The buffer points
    // into the front string, which therefore stays queued until the write completes; appending to
    // a deque does not move it.
    void WriteNext() {
        writing_ = true;
        ws_.async_write(net::buffer(outbox_.front()),
                        [self = this->shared_from_this()](beast::error_code ec, size_t) {
                            self->writing_ = false;
                            if (self->closed_) return;
                            if (ec) {
                                if (self->closing_) return self->Finish();
                                return self->Fail("transport error: " + ec.message());
                            }
                            self->outbox_.pop_front();
                            if (!self->outbox_.empty()) return self->WriteNext();
                            if (self->closing_)
                                self->ws_.async_close(websocket::close_code::normal,
                                                      [self](beast::error_code) { self->Finish(); });
                        });
    }

    void Finish() {
        closed_ = true;
        CloseSocket();
    }

    SocketIoClient::Impl& impl_;
    Endpoint endpoint_;
    tcp::resolver resolver_;
    Stream ws_;
    beast::flat_buffer inbox_;
    std::deque<std::string> outbox_;
    bool open_ = false;
    bool writing_ = false;
    bool closing_ = false;  // saying goodbye: nothing new is sent, nothing read is passed on
    bool closed_ = false;
};

}  // namespace

// Serves both a new `Connect` and a retry, and first drops what was there, so one connection at
// most is current. A bad address, a failed TLS setup or an unreadable certificate file gives
// "connect_error" and returns without scheduling a retry.
void SocketIoClient::Impl::StartConnecting(uint64_t forEpoch, std::string address, std::string ca,
                                           double timeoutSeconds) {
    retry.cancel();
    Drop(false);
    epoch = forEpoch;
    url = std::move(address);
    caFile = std::move(ca);
    connectTimeout = timeoutSeconds;
    sessionOpen = false;

    std::string error;
    auto endpoint = ParseUrl(url, error);
    if (!endpoint) {
        Log::Error("[SocketIO] cannot connect: {}", error);
        client.Deliver("connect_error", Leaf(error), epoch);
        return;
    }
    if (endpoint->tls && !sslContext) {
        try {
            sslContext.emplace(ssl::context::tls_client);
        } catch (const std::exception& e) {
            Log::Error("[SocketIO] cannot make a TLS context: {}", e.what());
            client.Deliver("connect_error", Leaf("no TLS"), epoch);
            return;
        }
        sslContext->set_options(ssl::context::no_sslv2 | ssl::context::no_sslv3 | ssl::context::no_tlsv1 |
                                ssl::context::no_tlsv1_1);
        beast::error_code ec;
        sslContext->set_verify_mode(ssl::verify_peer, ec);
        if (ec) {  // never a connection whose peer goes unchecked
            sslContext.reset();
            Log::Error("[SocketIO] cannot make TLS check the server: {}", ec.message());
            client.Deliver("connect_error", Leaf("no TLS"), epoch);
            return;
        }
        // A failure here is logged but not fatal, because `caFile` can still supply a trusted
        // certificate. Verification stays on, so with no matching certificate the handshake fails.
        sslContext->set_default_verify_paths(ec);
        if (ec) Log::Error("[SocketIO] cannot read the system's trusted certificates: {}", ec.message());
    }
    if (endpoint->tls && !caFile.empty() && caFile != loadedCaFile) {
        beast::error_code ec;
        sslContext->load_verify_file(caFile, ec);
        if (ec) {
            Log::Error("[SocketIO] cannot read the certificate file {}: {}", caFile, ec.message());
            client.Deliver("connect_error", Leaf("cannot read " + caFile), epoch);
            return;
        }
        loadedCaFile = caFile;
    }
    if (endpoint->tls)
        current = std::make_shared<WsConnection<true>>(*this, std::move(*endpoint));
    else
        current = std::make_shared<WsConnection<false>>(*this, std::move(*endpoint));
    // This deadline spans everything up to the server's namespace answer, not just the TCP
    // connect; `OnSocketIo` replaces it with the ping window once the session opens.
    Arm(connectTimeout, "connect timeout");
    current->Start();
}

// Handles one Engine.IO packet, whose first character is its type. Text from a connection that is
// no longer current is ignored, so a late packet cannot affect its successor.
void SocketIoClient::Impl::OnText(Connection* from, const std::string& text) {
    if (from != current.get() || text.empty()) return;
    switch (text[0]) {
        case '0': {  // open: the session's ping schedule
            auto open = json::Parse(std::string_view(text).substr(1));
            // Converts milliseconds to seconds, and uses the fallback when the value is not a
            // number. An interval of 25000 and a time-out of 20000 give a window of 45 seconds.
            const auto number = [&](const char* key, double fallback) {
                if (!open || !open->IsObject()) return fallback;
                try {
                    return std::stod(open->Get(key)->Value()) / 1000.0;
                } catch (...) {
                    return fallback;
                }
            };
            pingWindow = number("pingInterval", 25) + number("pingTimeout", 20);
            // "4" marks an Engine.IO message and "0" a Socket.IO connect, here to the default
            // namespace. The session counts as open when the server answers it.
            current->Send("40");
            break;
        }
        case '1':
            Lost("transport close", true);
            break;
        case '2':  // ping: answer, and expect the next one within the window
            current->Send("3");
            // Pings that arrive before the session is open must not push back the connect
            // deadline, or a server that never answers "40" would hold the client forever.
            if (sessionOpen) Arm(pingWindow, "ping timeout");
            break;
        case '4':
            OnSocketIo(text.substr(1));
            break;
        default:  // pong, noop, upgrade: nothing to do over a WebSocket
            break;
    }
}

// Handles a Socket.IO packet with the Engine.IO "4" already removed. For the frame 4213["chat"],
// this receives 213["chat"]: type "2", then the ack id 13, which is skipped, leaving the JSON
// array.
void SocketIoClient::Impl::OnSocketIo(const std::string& packet) {
    if (packet.empty()) return;
    const char type = packet[0];
    std::string_view rest = std::string_view(packet).substr(1);
    if (!rest.empty() && rest.front() == '/') {  // another namespace than "/": not ours
        const auto comma = rest.find(',');
        const std::string_view name = rest.substr(0, comma);
        if (name != "/") return;
        rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
    }
    while (!rest.empty() && rest.front() >= '0' && rest.front() <= '9') rest.remove_prefix(1);  // ack id

    json::ParseError error;
    switch (type) {
        case '0': {  // namespace connected
            auto answer = json::Parse(rest, &error);
            const std::string sid = answer && answer->IsObject() ? answer->Get("sid")->Value() : "";
            if (sid.empty()) return Lost("connect answer without a session id", true);
            sessionOpen = true;
            // A completed session ends the backoff, so the next loss is again retried after one
            // second.
            retryDelay = 1;
            Arm(pingWindow, "ping timeout");
            // The session is set before the event is queued, so a "connect" handler can already
            // call `Emit`.
            client.SetSession(sid, true, epoch);
            client.Deliver("connect", answer, epoch);
            break;
        }
        case '1':
            // A disconnect requested by the server is final: no retry follows until the game calls
            // `Connect` again.
            Lost("io server disconnect", false);
            break;
        case '2': {
            auto event = json::Parse(rest, &error);
            if (!event || !event->IsArray() || event->Count() == 0 || !event->At(0)->IsLeaf()) {
                Log::Error("[SocketIO] dropped an event that is not a named JSON array ({})",
                           event ? "wrong shape" : error.ToString());
                return;
            }
            const std::string name = event->At(0)->Value();
            // These names report the client's own state, so a server event using one is dropped
            // and cannot be mistaken for a real change.
            if (name == "connect" || name == "disconnect" || name == "connect_error")
                return;  // the client's own
            // Handlers receive the first argument alone: ["move",a,b] delivers a, and ["move"]
            // delivers null.
            client.Deliver(name, event->Count() > 1 ? event->At(1) : nullptr, epoch);
            break;
        }
        case '4': {
            auto answer = json::Parse(rest, &error);
            const std::string message =
                answer && answer->IsObject() ? answer->Get("message")->Value() : "refused";
            Log::Error("[SocketIO] the server refused the connection: {}", message);
            client.Deliver("connect_error", Leaf(message), epoch);
            // Dropping directly instead of through `Lost` means a refusal is not retried.
            Drop(false);
            break;
        }
        default:  // acknowledgements and binary packets are not used by the game
            break;
    }
}

void SocketIoClient::Impl::OnFailure(Connection* from, const std::string& reason) {
    if (from != current.get()) return;
    Lost(reason, true);
}

// The old `sessionOpen` is saved before it is cleared because it picks the event: "disconnect" for
// a session that was open, "connect_error" for an attempt that never got that far.
void SocketIoClient::Impl::Lost(const std::string& reason, bool mayReconnect) {
    const bool wasOpen = sessionOpen;
    Drop(false);
    sessionOpen = false;
    if (wasOpen) {
        client.SetSession("", false, epoch);
        client.Deliver("disconnect", Leaf(reason), epoch);
    } else {
        Log::Error("[SocketIO] connecting to {} failed: {}", url, reason);
        client.Deliver("connect_error", Leaf(reason), epoch);
    }
    if (mayReconnect && client.reconnection_) ScheduleRetry();
}

// The wait doubles up to a cap: 1, 2, 4, then 5 seconds for each further attempt, until a session
// opens.
void SocketIoClient::Impl::ScheduleRetry() {
    const double delay = retryDelay;
    retryDelay = std::min(retryDelay * 2, 5.0);
    retry.expires_after(std::chrono::milliseconds(static_cast<long long>(delay * 1000)));
    retry.async_wait([this, forEpoch = epoch](beast::error_code ec) {
        // A cancelled wait arrives with an error, but one that had already expired does not; the
        // epoch and `current` checks stop it from reviving a connection the game has closed or
        // replaced.
        if (ec || forEpoch != epoch || !client.reconnection_ || current) return;
        Log::Info("[SocketIO] reconnecting to {}", url);
        StartConnecting(forEpoch, url, caFile, connectTimeout);
    });
}

// --- the game thread's side ---

SocketIoClient::SocketIoClient(std::shared_ptr<Runtime> runtime)
    : runtime_(std::move(runtime)), impl_(std::make_unique<Impl>(*this)) {}

// The order matters: once the network thread is joined nothing can post for this owner any more,
// so `StopAll` then removes the last queued deliveries, which hold a raw `this`. The network side
// also uses the client's members, so it must end before they do.
SocketIoClient::~SocketIoClient() {
    impl_.reset();  // joins the network thread
    if (runtime_) runtime_->StopAll(this);
}

// Takes effect at the next `Connect`, which copies the settings; retries reuse the copies kept in
// `Impl`.
void SocketIoClient::SetUrl(std::string url) {
    std::lock_guard lock(settingsMutex_);
    url_ = std::move(url);
}

std::string SocketIoClient::url() const {
    std::lock_guard lock(settingsMutex_);
    return url_;
}

void SocketIoClient::SetTls(TlsOptions options) {
    std::lock_guard lock(settingsMutex_);
    tls_ = std::move(options);
}

void SocketIoClient::SetConnectTimeout(double seconds) {
    std::lock_guard lock(settingsMutex_);
    // Zero or negative values are ignored and the previous time-out stays.
    if (seconds > 0) connectTimeout_ = seconds;
}

// Raising the epoch first makes deliveries still queued from the previous connection stale, so
// replacing a live connection raises no "disconnect". The raw `impl` pointer is valid in the
// posted work because `~Impl` joins the thread before the object goes away.
void SocketIoClient::Connect() {
    const uint64_t epoch = ++epoch_;
    SetSession("", false, epoch);
    std::string url, caFile;
    double timeout = 5;
    {
        std::lock_guard lock(settingsMutex_);
        url = url_;
        caFile = tls_.caFile;
        timeout = connectTimeout_;
    }
    net::post(impl_->io, [impl = impl_.get(), epoch, url, caFile, timeout] {
        impl->StartConnecting(epoch, url, caFile, timeout);
    });
}

// The old state is read before `SetSession` clears it, so "disconnect" is reported just when a
// session was open. It carries the new epoch and reaches the handler in a later frame, not inside
// this call. Messages emitted earlier were posted to `io` first, so they are queued ahead of the
// goodbye.
void SocketIoClient::Close() {
    const bool wasConnected = connected_;
    const uint64_t epoch = ++epoch_;
    SetSession("", false, epoch);
    net::post(impl_->io, [impl = impl_.get(), epoch] {
        impl->epoch = epoch;
        impl->retry.cancel();
        impl->Drop(true);
        impl->sessionOpen = false;
    });
    if (wasConnected) Deliver("disconnect", Leaf("io client disconnect"), epoch);
}

std::string SocketIoClient::SessionId() const {
    std::lock_guard lock(sessionMutex_);
    return sessionId_;
}

// The handler table has no lock: `Deliver` looks handlers up on the game thread, so `On` and `Off`
// must be called there too.
void SocketIoClient::On(const std::string& event, Handler handler) {
    handlers_[event] = std::move(handler);
}

void SocketIoClient::Off(const std::string& event) {
    handlers_.erase(event);
}

// True means the message was handed to the network thread, not that it arrived; it is dropped if
// the session ends before the posted work runs. The payload is turned into text here, so the
// network thread never touches the game's JSON nodes. Without a payload, "move" is sent as
// 42["move"].
bool SocketIoClient::Emit(const std::string& event, const json::NodePtr& payload) {
    if (!connected_) {
        Log::Error("[SocketIO] \"{}\" not sent: not connected", event);
        return false;
    }
    std::string text = "42[";
    json::AppendQuoted(text, event);
    if (payload) {
        text += ',';
        payload->AppendTo(text);
    }
    text += ']';
    net::post(impl_->io, [impl = impl_.get(), text = std::move(text)]() mutable {
        if (impl->current && impl->sessionOpen) impl->current->Send(std::move(text));
    });
    return true;
}

// Callable from either thread. The epoch is compared when the work runs, not when it is queued, so
// a `Close` or `Connect` in between still suppresses the event.
void SocketIoClient::Deliver(std::string event, json::NodePtr payload, uint64_t epoch) {
    runtime_->Post(this, [this, event = std::move(event), payload = std::move(payload), epoch] {
        if (epoch != epoch_) return;  // from a connection the game has since closed or replaced
        const auto handler = handlers_.find(event);
        if (handler == handlers_.end()) return;
        const Handler call = handler->second;  // a handler may replace itself
        call(payload);
    });
}

// Called from both threads. `Connect` and `Close` raise `epoch_` before calling this, so a late
// network result is either rejected by the check or overwritten by their own call.
void SocketIoClient::SetSession(std::string sid, bool connected, uint64_t epoch) {
    std::lock_guard lock(sessionMutex_);
    if (epoch != epoch_) return;
    sessionId_ = std::move(sid);
    connected_ = connected;
}

}  // namespace engine
