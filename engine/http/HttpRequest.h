#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace engine {

// One HTTP request: a GET, or a POST of a URL-encoded form.
struct HttpRequest {
    enum class Method { Get, Post };

    std::string url;
    Method method = Method::Get;
    // Form fields in the order they are sent (POST only).
    std::vector<std::pair<std::string, std::string>> form;
    // Seconds of runtime clock before the request fails; 0 or less waits forever.
    double timeoutSeconds = 5;

    static HttpRequest Get(std::string url, double timeoutSeconds);
    static HttpRequest Post(std::string url, std::vector<std::pair<std::string, std::string>> form,
                            double timeoutSeconds);

    // application/x-www-form-urlencoded: "a=1&b=x+y%26z" (UTF-8 bytes percent-encoded).
    static std::string EncodeForm(const std::vector<std::pair<std::string, std::string>>& form);
    static void AppendFormEscaped(std::string& out, std::string_view text);
};

// What came back. `error` is empty exactly when the request succeeded: the
// transport worked and the status is 2xx. An error status keeps its body.
struct HttpResponse {
    long status = 0;  // 0 when no answer arrived
    std::string body;
    std::string error;

    bool Succeeded() const { return error.empty(); }
};

}  // namespace engine
