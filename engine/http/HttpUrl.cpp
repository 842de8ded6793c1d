/*
 * Splits an http or https address into the parts a connection needs, and works out where a
 * redirect leads. Parse cuts and checks the text from left to right: scheme, authority, port, then
 * path and query. Follow hands a reference that names its own host to Parse; for the others it
 * copies the current address and replaces only the target. A refusal returns nullopt with the
 * reason in `error`, which stays untouched on success.
 */
#include "engine/http/HttpUrl.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace engine {

namespace {
std::string Lower(std::string_view text) {
    std::string out(text);
    // The lambda takes unsigned char because tolower is undefined for the negative values that
    // bytes from 0x80 have where char is signed.
    std::transform(out.begin(), out.end(), out.begin(), [](unsigned char c) { return std::tolower(c); });
    return out;
}

bool HasControlOrSpace(std::string_view text) {
    // Compared as unsigned, bytes from 0x80 pass; as signed chars they would sort below the space
    // and be refused.
    return std::any_of(text.begin(), text.end(), [](unsigned char c) { return c <= ' ' || c == 0x7f; });
}
// "/a/b/../c/./d" -> "/a/c/d", as a browser resolves a reference; the query is kept as it is.
std::string WithoutDotSegments(std::string_view target) {
    const auto q = target.find('?');
    const std::string_view path = target.substr(0, q);
    std::vector<std::string_view> kept;
    size_t start = 1;
    bool trailingSlash = false;
    // With `<=`, a path ending in a slash yields one last empty segment, which keeps that slash:
    // "/a/" gives "a" and "", joined again as "/a/".
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        const std::string_view segment = path.substr(start, end - start);
        trailingSlash = segment == "." || segment == "..";
        if (segment == "..") {
            // A ".." at the root has nothing to drop and is ignored: "/../a" becomes "/a".
            if (!kept.empty()) kept.pop_back();
        } else if (segment != ".") {
            kept.push_back(segment);
        }
        start = end + 1;
    }
    std::string out;
    for (const auto& segment : kept) out += "/" + std::string(segment);
    // A final dot segment names a directory: "/a/b/.." keeps only "a" and must become "/a/", not
    // "/a".
    if (out.empty() || trailingSlash) out += "/";
    if (q != std::string_view::npos) out += target.substr(q);
    return out;
}
}  // namespace

std::optional<HttpUrl> HttpUrl::Parse(std::string_view url, std::string& error) {
    HttpUrl parsed;
    const auto schemeEnd = url.find("://");
    const std::string scheme = schemeEnd == std::string_view::npos ? "" : Lower(url.substr(0, schemeEnd));
    if (scheme == "https") {
        parsed.tls = true;
    } else if (scheme != "http") {
        error = "not an http or https address";
        return std::nullopt;
    }
    // Spaces or line breaks would end up in the request line or the Host header.
    if (HasControlOrSpace(url)) {
        error = "spaces or control characters in the address";
        return std::nullopt;
    }
    // The scheme check above has returned unless "://" was found, so schemeEnd is a real position
    // here.
    const std::string_view rest = url.substr(schemeEnd + 3);
    const auto pathStart = rest.find_first_of("/?#");
    const std::string_view authority = rest.substr(0, pathStart);
    std::string_view path = pathStart == std::string_view::npos ? "" : rest.substr(pathStart);
    if (authority.find('@') != std::string_view::npos) {
        error = "credentials in the address are not supported";
        return std::nullopt;
    }
    std::string_view port;
    if (!authority.empty() && authority.front() == '[') {  // [::1]:3000
        const auto close = authority.find(']');
        if (close == std::string_view::npos) {
            error = "unclosed IPv6 address";
            return std::nullopt;
        }
        parsed.host = std::string(authority.substr(1, close - 1));
        const std::string_view after = authority.substr(close + 1);
        if (!after.empty() && after.front() != ':') {
            error = "bad authority \"" + std::string(authority) + "\"";
            return std::nullopt;
        }
        if (!after.empty()) port = after.substr(1);
    } else {
        const auto colon = authority.rfind(':');
        parsed.host = std::string(authority.substr(0, colon));
        if (colon != std::string_view::npos) port = authority.substr(colon + 1);
    }
    if (parsed.host.empty()) {
        error = "no host";
        return std::nullopt;
    }
    // The length is tested first, so stoi sees at most five digits and cannot overflow. An empty
    // port passes: "host:" gets the scheme's default.
    if (port.size() > 5 || port.find_first_not_of("0123456789") != std::string_view::npos ||
        (!port.empty() && std::stoi(std::string(port)) > 65535)) {
        error = "bad port \"" + std::string(port) + "\"";
        return std::nullopt;
    }
    parsed.port = port.empty() ? (parsed.tls ? "443" : "80") : std::string(port);
    path = path.substr(0, path.find('#'));  // a fragment is never sent
    parsed.target = path.empty() || path.front() != '/' ? "/" + std::string(path) : std::string(path);
    return parsed;
}

std::optional<HttpUrl> HttpUrl::Follow(std::string_view location, std::string& error) const {
    if (location.find("://") != std::string_view::npos) {
        const auto colon = location.find("://");
        // Only a scheme before "://" makes it absolute ("/a?u=http://x" is a path).
        if (location.find_first_of("/?#") > colon) return Parse(location, error);
    }
    if (location.substr(0, 2) == "//")
        return Parse((tls ? "https:" : "http:") + std::string(location), error);
    // From here on the reference stays on this host, so scheme, host and port carry over. Parse is
    // not involved, hence the separate check for spaces.
    HttpUrl next = *this;
    if (HasControlOrSpace(location)) {
        error = "spaces or control characters in the address";
        return std::nullopt;
    }
    location = location.substr(0, location.find('#'));
    // An empty reference, or one that was only a fragment, leads back to this same address, query
    // included.
    if (location.empty()) return next;
    const std::string_view path = std::string_view(target).substr(0, target.find('?'));
    if (location.front() == '/') {
        next.target = WithoutDotSegments(location);
    } else if (location.front() == '?') {
        next.target = std::string(path) + std::string(location);
    } else {
        // The last segment of the current path gives way to the reference: from "/a/b?x=1", "c"
        // leads to "/a/c" and "../c" to "/c".
        next.target =
            WithoutDotSegments(std::string(path.substr(0, path.rfind('/') + 1)) + std::string(location));
    }
    return next;
}

std::string HttpUrl::HostHeader() const {
    const std::string name = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    // Ports are compared as text, so "080" is not taken for the default and is written out.
    return port == (tls ? "443" : "80") ? name : name + ":" + port;
}

std::string HttpUrl::ToString() const {
    return (tls ? "https://" : "http://") + HostHeader() + target;
}

}  // namespace engine
