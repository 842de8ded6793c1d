#pragma once

#include <curl/curl.h>

#include <string>

namespace engine {

// libcurl, opened at run time rather than linked: its TLS and authentication
// libraries are a third of the process's shared objects, and a process that
// sends no request (tools, most tests) never maps them. A machine without
// libcurl gets an error answer per request instead of a game that cannot start.
//
//   if (const CurlLibrary* curl = CurlLibrary::Get(&error)) curl->easy_init();
class CurlLibrary {
public:
    // The loaded and initialised library, loading it on the first call (from
    // any thread); nullptr with `error` saying why when it cannot be loaded.
    static const CurlLibrary* Get(std::string* error = nullptr);

    decltype(&curl_global_init) global_init = nullptr;
    decltype(&curl_easy_init) easy_init = nullptr;
    decltype(&curl_easy_setopt) easy_setopt = nullptr;
    decltype(&curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&curl_easy_strerror) easy_strerror = nullptr;
    decltype(&curl_multi_init) multi_init = nullptr;
    decltype(&curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&curl_multi_perform) multi_perform = nullptr;
    decltype(&curl_multi_info_read) multi_info_read = nullptr;
    decltype(&curl_multi_poll) multi_poll = nullptr;
    decltype(&curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&curl_multi_strerror) multi_strerror = nullptr;
    decltype(&curl_slist_append) slist_append = nullptr;
    decltype(&curl_slist_free_all) slist_free_all = nullptr;
};

}  // namespace engine
