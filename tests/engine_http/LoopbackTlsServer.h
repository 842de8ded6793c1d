/*
 * Builds a P-256 key and a certificate signed with it, then serves clients one after another on a
 * single thread until destruction. The three counters show how far clients got: a connection is
 * counted on accept, a handshake once TLS is agreed, a request once decrypted data arrives. A
 * client that breaks off over the certificate therefore raises the first counter and not the last.
 */
#pragma once

// A TLS server on 127.0.0.1 for tests, with a self-signed certificate for
// 127.0.0.1 made at start (in memory, nothing on disk) that no trust store
// holds: a client that verifies its peer must refuse it. It answers each
// request with a canned 200 and counts the handshakes that completed and the
// requests that arrived. Header-only, like LoopbackHttpServer.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509v3.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <stdexcept>
#include <string>
#include <thread>

#include "engine_http/LoopbackListener.h"

namespace testsupport {

class LoopbackTlsServer {
public:
    LoopbackTlsServer() {
        context_ = SSL_CTX_new(TLS_server_method());
        EVP_PKEY* key = EVP_EC_gen("P-256");
        X509* cert = X509_new();
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // Valid from an hour before now to an hour after, so the dates give a client no ground for
        // refusal.
        X509_gmtime_adj(X509_getm_notBefore(cert), -3600);
        X509_gmtime_adj(X509_getm_notAfter(cert), 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC,
                                   reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer and subject are the same name, which together with signing by its own key makes
        // the certificate self-signed.
        X509_set_issuer_name(cert, name);
        X509V3_CTX v3;
        X509V3_set_ctx_nodb(&v3);
        X509V3_set_ctx(&v3, cert, cert, nullptr, nullptr, 0);
        // Clients match an IP address against the alternative names, so the address is given here
        // as well as in the common name. X509_add_ext stores a copy, hence the free.
        if (X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &v3, NID_subject_alt_name, "IP:127.0.0.1")) {
            X509_add_ext(cert, san, -1);
            X509_EXTENSION_free(san);
        }
        // Signing comes after the fields and the extension are set, since the signature covers
        // them.
        X509_sign(cert, key, EVP_sha256());
        const bool ok = context_ && key && SSL_CTX_use_certificate(context_, cert) == 1 &&
                        SSL_CTX_use_PrivateKey(context_, key) == 1;
        // The context holds its own references to both, so these can be released whether or not it
        // accepted them.
        X509_free(cert);
        EVP_PKEY_free(key);
        if (!ok) throw std::runtime_error("cannot make the test certificate");

        listener_ = ListenOnLoopback(4, port_);
        thread_ = std::thread([this] { Serve(); });
    }

    ~LoopbackTlsServer() {
        stopping_ = true;
        // The thread uses both the listener and the context, so it must have ended before either
        // is released.
        thread_.join();
        ::close(listener_);
        SSL_CTX_free(context_);
    }

    LoopbackTlsServer(const LoopbackTlsServer&) = delete;
    LoopbackTlsServer& operator=(const LoopbackTlsServer&) = delete;

    std::string BaseUrl() const { return "https://127.0.0.1:" + std::to_string(port_) + "/"; }
    int Connections() const { return connections_; }
    int Handshakes() const { return handshakes_; }
    int Requests() const { return requests_; }

private:
    void Serve() {
        while (!stopping_) {
            pollfd p{listener_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            const int fd = ::accept(listener_, nullptr, nullptr);
            if (fd < 0) continue;
            ++connections_;
            timeval limit{2, 0};  // a client that stalls cannot hold the server past its test
            ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
            SSL* ssl = SSL_new(context_);
            SSL_set_fd(ssl, fd);
            if (SSL_accept(ssl) == 1) {
                ++handshakes_;
                char buffer[4096];
                // A single successful read counts as the request; its content is not looked at.
                if (SSL_read(ssl, buffer, sizeof buffer) > 0) {
                    ++requests_;
                    static constexpr char kAnswer[] =
                        "HTTP/1.1 200 OK\r\nContent-Length: 6\r\nConnection: close\r\n\r\nsecret";
                    // The size less one leaves out the literal's closing NUL, matching the
                    // announced length of 6 for the body.
                    SSL_write(ssl, kAnswer, sizeof kAnswer - 1);
                }
                SSL_shutdown(ssl);
            }
            // A failed handshake leaves entries in this thread's OpenSSL error queue; clearing
            // them keeps them from being taken for errors of the next connection.
            ERR_clear_error();
            SSL_free(ssl);
            ::close(fd);
        }
    }

    SSL_CTX* context_ = nullptr;
    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    std::atomic<bool> stopping_{false};
    std::atomic<int> connections_{0};
    std::atomic<int> handshakes_{0};
    std::atomic<int> requests_{0};
};

}  // namespace testsupport
