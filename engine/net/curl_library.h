// CurlLibrary: libcurl opened when the first HTTP exchange needs it, not by the loader at every
// start. With the TLS, name-lookup and compression libraries it brings, linking it costs a start
// several milliseconds of symbol binding, though a game without a time service never sends a
// request. The functions are looked up once; curl/curl.h still gives every type and constant.
#pragma once

#include <curl/curl.h>

#include <string>

namespace eng {

struct CurlLibrary {
    decltype(&::curl_global_init) global_init = nullptr;
    decltype(&::curl_global_cleanup) global_cleanup = nullptr;
    decltype(&::curl_version_info) version_info = nullptr;
    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    // Taken through its own pointer type: curl.h makes curl_easy_setopt a macro with GCC.
    CURLcode (*easy_setopt)(CURL*, CURLoption, ...) = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_multi_wakeup) multi_wakeup = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;

    // The library, opened on the first call (thread-safe); null when it cannot be opened or
    // lacks a function, with the reason in *error (the same on every call).
    static const CurlLibrary* get(std::string* error);
};

}  // namespace eng
