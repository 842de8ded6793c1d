/*
 * Runs one accept thread plus one thread per connection, all started from the constructor and
 * joined in the destructor. A connection thread reads a single request, records it, asks the
 * current handler for a reply, carries that out and closes the socket, so a client needs a new
 * connection for its next request. One mutex guards what the test thread and the server threads
 * share: the handler, the recorded requests and the stop flag. The waits for incoming data wake
 * every 20 ms to look at that flag, which is how shutdown reaches them.
 */
#pragma once

// A small HTTP/1.1 server on 127.0.0.1 for tests: each connection gets one
// canned reply from a handler (with headers of its own if it wants), which may
// also hang (never answer until the server stops) or drop the connection
// without answering. It records every
// request it received. Header-only so that any test folder can include it as
// "engine_http/LoopbackHttpServer.h".

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cctype>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>

#include <vector>
#include "engine_http/LoopbackListener.h"

namespace testsupport {

struct HttpExchange {
    std::string method;
    std::string target;                          // path and query, as sent: "/datasets?d=20"
    // A header sent twice keeps its last value, because Serve assigns by name.
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
};

struct CannedReply {
    // Answer gets a status line and standard headers built around the body, while Raw sends the
    // body alone. Hang and Drop send nothing, but both take effect after the whole request was
    // read and recorded.
    enum class Kind { Answer, Hang, Drop, Raw };
    int status = 200;
    std::string body;
    Kind kind = Kind::Answer;
    std::vector<std::pair<std::string, std::string>> headers = {};  // sent after the standard ones

    static CannedReply With(int status, std::string body,
                            std::vector<std::pair<std::string, std::string>> headers) {
        return {status, std::move(body), Kind::Answer, std::move(headers)};
    }
    // The 0 is a filler: Serve reads the status for an Answer and for no other kind.
    static CannedReply Hang() { return {0, {}, Kind::Hang}; }
    static CannedReply Drop() { return {0, {}, Kind::Drop}; }
    // `bytes` sent as they are, status line and headers included.
    static CannedReply Raw(std::string bytes) { return {0, std::move(bytes), Kind::Raw}; }
};

class LoopbackHttpServer {
public:
    using Handler = std::function<CannedReply(const HttpExchange&)>;

    explicit LoopbackHttpServer(Handler handler) : handler_(std::move(handler)) {
        listener_ = ListenOnLoopback(16, port_);
        // Started in the body, not in the initializer list: the mutex, the connection list and the
        // stop flag are declared after acceptor_ and must exist before the loop runs, as must the
        // listener.
        acceptor_ = std::thread([this] { AcceptLoop(); });
    }

    ~LoopbackHttpServer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        // Wakes the threads parked on a Hang reply; without it their joins below would never
        // return.
        released_.notify_all();
        // The acceptor goes first because it is the one thread that adds to connections_. After
        // this join the list is stable and can be walked without the mutex, which the connection
        // threads may still need in order to finish.
        acceptor_.join();
        for (auto& t : connections_) t.join();
        ::close(listener_);
    }

    LoopbackHttpServer(const LoopbackHttpServer&) = delete;
    LoopbackHttpServer& operator=(const LoopbackHttpServer&) = delete;

    // "http://127.0.0.1:<port>/", the form a content host address takes.
    std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }
    int port() const { return port_; }

    // Applies to requests whose handler has not been fetched yet; a call already under way keeps
    // its own copy of the old one.
    void SetHandler(Handler handler) {
        std::lock_guard lock(mutex_);
        handler_ = std::move(handler);
    }
    // Returns a copy, so the caller can walk it while more requests arrive. Requests that were
    // hung or dropped are in it too.
    std::vector<HttpExchange> Requests() const {
        std::lock_guard lock(mutex_);
        return requests_;
    }
    std::vector<std::string> Targets() const {
        std::vector<std::string> targets;
        for (const auto& r : Requests()) targets.push_back(r.target);
        return targets;
    }

private:
    bool Stopping() {
        std::lock_guard lock(mutex_);
        return stopping_;
    }

    void AcceptLoop() {
        while (!Stopping()) {
            pollfd p{listener_, POLLIN, 0};
            // A timeout leads back to the stop check; a plain blocking accept could keep the
            // destructor's join waiting for a client that never comes.
            if (::poll(&p, 1, 20) <= 0) continue;
            int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) continue;
            std::lock_guard lock(mutex_);
            connections_.emplace_back([this, fd] { Serve(fd); });
        }
    }

    // Reads until `done` says the text is complete; false when the peer left or the server stops.
    bool ReadUntil(int fd, std::string& text, const std::function<bool()>& done) {
        char buffer[8192];
        // The condition is tested before the first read, so a body that came in together with its
        // headers, or a length of 0, needs no further data.
        while (!done()) {
            if (Stopping()) return false;
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return false;
            text.append(buffer, static_cast<size_t>(n));
        }
        return true;
    }

    void Serve(int fd) {
        std::string text;
        size_t headerEnd = std::string::npos;
        // The test also stores where the headers end. It searches the whole text again after each
        // read, so a blank line split between two reads is still found.
        if (!ReadUntil(fd, text, [&] { return (headerEnd = text.find("\r\n\r\n")) != std::string::npos; })) {
            ::close(fd);
            return;
        }
        HttpExchange exchange;
        std::string head = text.substr(0, headerEnd);
        size_t lineEnd = head.find("\r\n");
        std::string requestLine = head.substr(0, lineEnd);
        // For "GET /datasets?d=20 HTTP/1.1" the spaces are at 3 and 18, so the target starts at 4
        // and is 18 - 3 - 1 = 14 long.
        size_t s1 = requestLine.find(' '), s2 = requestLine.rfind(' ');
        exchange.method = requestLine.substr(0, s1);
        exchange.target = requestLine.substr(s1 + 1, s2 - s1 - 1);
        // A request with no headers has no line break left in head, so pos starts at the end and
        // the loop is skipped.
        size_t pos = lineEnd == std::string::npos ? head.size() : lineEnd + 2;
        while (pos < head.size()) {
            size_t end = head.find("\r\n", pos);
            if (end == std::string::npos) end = head.size();
            std::string line = head.substr(pos, end - pos);
            if (size_t colon = line.find(':'); colon != std::string::npos) {
                std::string name = line.substr(0, colon);
                for (auto& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                size_t v = line.find_first_not_of(' ', colon + 1);
                exchange.headers[name] = v == std::string::npos ? "" : line.substr(v);
            }
            pos = end + 2;
        }
        size_t length = 0;
        if (auto it = exchange.headers.find("content-length"); it != exchange.headers.end())
            length = std::stoul(it->second);
        const size_t bodyStart = headerEnd + 4;
        if (!ReadUntil(fd, text, [&] { return text.size() >= bodyStart + length; })) {
            ::close(fd);
            return;
        }
        exchange.body = text.substr(bodyStart, length);

        Handler handler;
        {
            std::lock_guard lock(mutex_);
            requests_.push_back(exchange);
            handler = handler_;
        }
        // Called without the mutex, which is not recursive, so a handler may itself call
        // Requests() or SetHandler().
        CannedReply reply = handler ? handler(exchange) : CannedReply{404, "no handler"};
        if (reply.kind == CannedReply::Kind::Hang) {
            std::unique_lock lock(mutex_);
            // The predicate covers a hang that begins after the destructor's notification: the
            // flag is already set, so the wait ends at once.
            released_.wait(lock, [this] { return stopping_; });
        } else if (reply.kind == CannedReply::Kind::Answer || reply.kind == CannedReply::Kind::Raw) {
            std::string out = reply.body;
            if (reply.kind == CannedReply::Kind::Answer) {
                out = "HTTP/1.1 " + std::to_string(reply.status) +
                      " Canned\r\nContent-Length: " + std::to_string(reply.body.size()) +
                      "\r\nContent-Type: text/plain; charset=utf-8\r\nConnection: close\r\n";
                for (const auto& [name, value] : reply.headers) out += name + ": " + value + "\r\n";
                out += "\r\n" + reply.body;
            }
            size_t sent = 0;
            while (sent < out.size()) {
                // MSG_NOSIGNAL turns a write to a closed peer into an error return instead of a
                // SIGPIPE that would end the test process. One call may take just part of the
                // text, hence the loop.
                ssize_t n = ::send(fd, out.data() + sent, out.size() - sent, MSG_NOSIGNAL);
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
        }
        ::close(fd);
    }

    Handler handler_;
    int listener_ = -1;
    int port_ = 0;
    std::thread acceptor_;
    std::vector<std::thread> connections_;
    mutable std::mutex mutex_;
    std::condition_variable released_;
    std::vector<HttpExchange> requests_;
    bool stopping_ = false;
};

}  // namespace testsupport
