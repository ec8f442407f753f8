#pragma once

#include <curl/curl.h>

namespace engine {

// The libcurl functions the HTTP client calls, by their names without the "curl_" prefix.
// clang-format off
#define ENGINE_CURL_FUNCTIONS(X) \
    X(global_init) X(easy_init) X(easy_cleanup) X(easy_setopt) \
    X(easy_getinfo) X(easy_reset) X(easy_strerror) X(easy_escape) X(free) \
    X(slist_append) X(slist_free_all) X(mime_init) X(mime_free) \
    X(mime_addpart) X(mime_name) X(mime_data) X(mime_filename) \
    X(mime_type) X(multi_init) X(multi_cleanup) X(multi_setopt) \
    X(multi_add_handle) X(multi_remove_handle) X(multi_perform) X(multi_info_read) \
    X(multi_poll) X(multi_wakeup) X(multi_strerror) X(url) \
    X(url_cleanup) X(url_get) X(url_set) X(url_strerror)
// clang-format on

// libcurl, opened on the first exchange or URL check instead of linked: with its TLS, SSH, LDAP
// and Kerberos libraries it was a third of what a start loaded, and a run that never reaches
// the network (most headless runs, the first moments of a window) has no use for it.
struct CurlLibrary {
#define ENGINE_CURL_POINTER(name) decltype(&::curl_##name) name = nullptr;
    ENGINE_CURL_FUNCTIONS(ENGINE_CURL_POINTER)
#undef ENGINE_CURL_POINTER
};

// Opens libcurl on the first call; throws std::runtime_error when it cannot be opened.
const CurlLibrary& Curl();

}  // namespace engine
