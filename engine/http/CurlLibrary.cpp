#include "engine/http/CurlLibrary.h"

#include <dlfcn.h>

namespace engine {

namespace {

// The ABI's name since libcurl 7.16; every distribution ships it.
constexpr const char* kSoname = "libcurl.so.4";

struct Loaded {
    CurlLibrary library;
    std::string error;  // empty when the library is usable
};

template <typename F>
bool Resolve(void* handle, const char* name, F& out, std::string& error) {
    out = reinterpret_cast<F>(dlsym(handle, name));
    if (!out && error.empty()) error = std::string(kSoname) + " has no " + name;
    return out != nullptr;
}

Loaded Load() {
    Loaded out;
    void* handle = dlopen(kSoname, RTLD_LAZY | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        out.error = "cannot load " + std::string(kSoname) + ": " + (why ? why : "unknown reason");
        return out;
    }
    // Never closed: curl keeps process-wide state until exit.
    CurlLibrary& c = out.library;
    std::string& e = out.error;
    Resolve(handle, "curl_global_init", c.global_init, e);
    Resolve(handle, "curl_easy_init", c.easy_init, e);
    Resolve(handle, "curl_easy_setopt", c.easy_setopt, e);
    Resolve(handle, "curl_easy_getinfo", c.easy_getinfo, e);
    Resolve(handle, "curl_easy_cleanup", c.easy_cleanup, e);
    Resolve(handle, "curl_easy_strerror", c.easy_strerror, e);
    Resolve(handle, "curl_multi_init", c.multi_init, e);
    Resolve(handle, "curl_multi_add_handle", c.multi_add_handle, e);
    Resolve(handle, "curl_multi_remove_handle", c.multi_remove_handle, e);
    Resolve(handle, "curl_multi_perform", c.multi_perform, e);
    Resolve(handle, "curl_multi_info_read", c.multi_info_read, e);
    Resolve(handle, "curl_multi_poll", c.multi_poll, e);
    Resolve(handle, "curl_multi_cleanup", c.multi_cleanup, e);
    Resolve(handle, "curl_multi_strerror", c.multi_strerror, e);
    Resolve(handle, "curl_slist_append", c.slist_append, e);
    Resolve(handle, "curl_slist_free_all", c.slist_free_all, e);
    if (!e.empty()) return out;
    if (CURLcode rc = c.global_init(CURL_GLOBAL_DEFAULT); rc != CURLE_OK)
        e = "curl_global_init failed (" + std::to_string(static_cast<int>(rc)) + ")";
    return out;
}

}  // namespace

const CurlLibrary* CurlLibrary::Get(std::string* error) {
    // Loaded where it is first needed, never on a thread of its own: curl's
    // TLS library must not be initialising while the process exits.
    static const Loaded loaded = Load();
    if (!loaded.error.empty()) {
        if (error) *error = loaded.error;
        return nullptr;
    }
    return &loaded.library;
}

}  // namespace engine
