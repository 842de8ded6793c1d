/*
 * Runs one io_context on one thread and keeps the live transfers in transfers_, keyed by request
 * id. Start and Cancel post their work to that thread, so the map needs no lock. A transfer leaves
 * the map when it answers, when it is cancelled, or in the destructor after the join.
 */
#include "engine/http/HttpNetwork.h"

#include <boost/asio/post.hpp>

#include "engine/http/HttpTransfer.h"

namespace engine {

namespace net = boost::asio;
namespace ssl = net::ssl;

HttpNetwork::HttpNetwork(size_t maxBodyBytes, Deliver deliver)
    : maxBodyBytes_(maxBodyBytes), deliver_(std::move(deliver)), work_(net::make_work_guard(io_)) {
    // The work guard keeps run() from returning while no transfer is pending.
    thread_ = std::thread([this] { io_.run(); });
}

HttpNetwork::~HttpNetwork() {
    work_.reset();
    io_.stop();
    thread_.join();
    // The thread is gone: what it left is closed here; handlers still queued in `io_` go with it.
    for (auto& [id, transfer] : transfers_) transfer->Abort();
    transfers_.clear();
}

void HttpNetwork::Start(uint64_t id, HttpUrl url, HttpRequest request) {
    net::post(io_, [this, id, url = std::move(url), request = std::move(request)]() mutable {
        auto transfer = std::make_shared<HttpTransfer>(
            io_, [this](std::string& error) { return TlsContext(error); }, std::move(url), std::move(request),
            maxBodyBytes_,
            [this, id](HttpResponse response) {
                transfers_.erase(id);
                deliver_(id, std::move(response));
            });
        // Entered before Start, which can fail at once, for instance without a TLS context; the
        // callback then erases this entry.
        transfers_.emplace(id, transfer);
        transfer->Start();
    });
}

void HttpNetwork::Cancel(uint64_t id) {
    net::post(io_, [this, id] {
        auto it = transfers_.find(id);
        if (it == transfers_.end()) return;
        it->second->Abort();
        transfers_.erase(it);
    });
}

ssl::context* HttpNetwork::TlsContext(std::string& error) {
    if (tls_) return &*tls_;
    // A failed setup is remembered, so later https requests get the same error without another
    // try.
    if (!tlsError_.empty()) {
        error = tlsError_;
        return nullptr;
    }
    try {
        ssl::context context(ssl::context::tls_client);
        context.set_options(ssl::context::no_sslv2 | ssl::context::no_sslv3 | ssl::context::no_tlsv1 |
                            ssl::context::no_tlsv1_1);
        context.set_verify_mode(ssl::verify_peer);
        context.set_default_verify_paths();
        // Stored after the whole setup, so a throw above leaves tls_ empty.
        tls_.emplace(std::move(context));
        return &*tls_;
    } catch (const std::exception& e) {
        tlsError_ = e.what();
        error = tlsError_;
        return nullptr;
    }
}

}  // namespace engine
