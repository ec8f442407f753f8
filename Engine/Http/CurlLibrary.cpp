/*
 * Opens libcurl at run time and fills one process-wide table of function pointers from it.
 */
#include "Engine/Http/CurlLibrary.h"

#include "Engine/Platform/SharedLibrary.h"

namespace engine {
namespace {

// The ABI name of libcurl 7 and 8 alike.
constexpr const char* kCurlLibrary = "libcurl.so.4";

CurlLibrary OpenCurl() {
    const SharedLibrary library(kCurlLibrary);
    CurlLibrary curl;
#define ENGINE_CURL_BIND(name) library.Bind(curl.name, "curl_" #name);
    ENGINE_CURL_FUNCTIONS(ENGINE_CURL_BIND)
#undef ENGINE_CURL_BIND
    return curl;
}

}  // namespace

const CurlLibrary& Curl() {
    // If opening throws, the static stays uninitialised and the next call tries again.
    static const CurlLibrary curl = OpenCurl();
    return curl;
}

}  // namespace engine
