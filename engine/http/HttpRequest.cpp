/*
 * Builds GET and POST requests and encodes form fields into the body text of a POST.
 */
#include "engine/http/HttpRequest.h"

namespace engine {

HttpRequest HttpRequest::Get(std::string url, double timeoutSeconds) {
    HttpRequest r;
    r.url = std::move(url);
    r.timeoutSeconds = timeoutSeconds;
    return r;
}

HttpRequest HttpRequest::Post(std::string url, std::vector<std::pair<std::string, std::string>> form,
                              double timeoutSeconds) {
    HttpRequest r;
    r.url = std::move(url);
    r.method = Method::Post;
    r.form = std::move(form);
    r.timeoutSeconds = timeoutSeconds;
    return r;
}

void HttpRequest::AppendFormEscaped(std::string& out, std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    // Unsigned, so bytes above 127 give a table index from 0 to 15 and not a negative one.
    for (unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '.' || c == '_' || c == '*';
        if (plain) {
            out += static_cast<char>(c);
        } else if (c == ' ') {
            out += '+';
        } else {
            out += '%';
            // High four bits first: '&' is 0x26, giving 2 and 6, so "%26". A literal '+' becomes
            // "%2B", distinct from an encoded space.
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
}

std::string HttpRequest::EncodeForm(const std::vector<std::pair<std::string, std::string>>& form) {
    std::string out;
    for (const auto& [name, value] : form) {
        // Each pair adds at least its '=', so out is empty here just for the first pair, even with
        // empty names.
        if (!out.empty()) out += '&';
        AppendFormEscaped(out, name);
        out += '=';
        AppendFormEscaped(out, value);
    }
    return out;
}

}  // namespace engine
