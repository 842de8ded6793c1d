#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "engine/json/JsonNode.h"
#include "engine/runtime/Runtime.h"

namespace engine {

// A Socket.IO client (protocol 5 over Engine.IO 4, WebSocket transport only;
// wss through OpenSSL). The network runs on a thread of its own; every event
// is handed to the game thread through the runtime's post queue, so handlers
// only ever run there.
//
//   SocketIoClient socket(runtime);
//   socket.SetUrl("http://127.0.0.1:3000");
//   socket.On("startBattle", [](json::NodePtr payload) { ... });
//   socket.Connect();                       // returns at once
//   ... socket.SessionId() is set once connected ...
//   socket.Emit("requestBattle", payload);
//
// The client's own events are "connect", "disconnect" (payload: the reason as
// a leaf, e.g. "transport close", "ping timeout", "io server disconnect",
// "io client disconnect") and "connect_error" (payload: the message).
class SocketIoClient {
public:
    using Handler = std::function<void(const json::NodePtr& payload)>;

    struct TlsOptions {
        // Extra trusted certificate(s) in PEM form (a deployment's own CA); the
        // system's trust store is always used as well.
        std::string caFile;
    };

    explicit SocketIoClient(std::shared_ptr<Runtime> runtime);
    // Closes the connection and ends the network thread; no handler runs afterwards.
    ~SocketIoClient();
    SocketIoClient(const SocketIoClient&) = delete;
    SocketIoClient& operator=(const SocketIoClient&) = delete;

    // http(s)://host[:port][/path] or ws(s)://…; the path defaults to "/socket.io/".
    void SetUrl(std::string url);
    std::string url() const;
    // Reconnects after a lost connection (not after Close or a server's own disconnect).
    void SetReconnection(bool on) { reconnection_ = on; }
    bool reconnection() const { return reconnection_; }
    void SetTls(TlsOptions options);
    // Seconds allowed for connecting (TCP, TLS, WebSocket and the handshake packets).
    void SetConnectTimeout(double seconds);

    // Starts connecting (closing a current connection first). A URL that cannot
    // be used reports "connect_error" on the game thread.
    void Connect();
    // Closes the connection and stops reconnecting; "disconnect" follows.
    void Close();

    // Thread-safe: both change on the network thread.
    bool IsConnected() const { return connected_; }
    // The Socket.IO session id, or "" while not connected.
    std::string SessionId() const;

    // One handler per event name (a later On replaces it). Game thread only.
    void On(const std::string& event, Handler handler);
    void Off(const std::string& event);
    bool HasHandler(const std::string& event) const { return handlers_.count(event) > 0; }

    // Sends an event with one JSON payload (nullptr: no payload). False, with a
    // log line, when not connected: nothing is queued for later.
    bool Emit(const std::string& event, const json::NodePtr& payload);

    struct Impl;

private:
    friend struct Impl;
    // From the network thread: hands an event to the game thread, where it is
    // dropped if the game has connected or closed again since.
    void Deliver(std::string event, json::NodePtr payload, uint64_t epoch);
    void SetSession(std::string sid, bool connected, uint64_t epoch);

    std::shared_ptr<Runtime> runtime_;
    std::map<std::string, Handler> handlers_;
    std::atomic<bool> connected_{false};
    std::atomic<bool> reconnection_{false};
    // Raised by every Connect and Close, so late news of an older connection is ignored.
    std::atomic<uint64_t> epoch_{0};
    mutable std::mutex sessionMutex_;
    std::string sessionId_;
    mutable std::mutex settingsMutex_;
    std::string url_;
    TlsOptions tls_;
    double connectTimeout_ = 5;
    std::unique_ptr<Impl> impl_;  // last: its thread stops before the rest goes
};

}  // namespace engine
