#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace engine {

// An http or https address split for a connection. Other schemes, user
// credentials and malformed authorities are refused with a reason.
struct HttpUrl {
    bool tls = false;
    std::string host;    // without the brackets of an IPv6 literal
    std::string port;    // "80" / "443" when the address names none
    std::string target;  // path and query as sent: "/datasets?d=20"

    static std::optional<HttpUrl> Parse(std::string_view url, std::string& error);
    // Where a redirect's Location leads from this address: absolute, scheme-relative
    // ("//host/x"), absolute-path ("/x") or relative ("x", "?q") references.
    std::optional<HttpUrl> Follow(std::string_view location, std::string& error) const;

    // The Host header's value: the port only when it is not the scheme's own.
    std::string HostHeader() const;
    std::string ToString() const;
};

}  // namespace engine
