/*
 * Reuses libcurl easy handles as a stack: Give resets a handle and keeps it while there is room,
 * and Take prefers the one returned last over making a new one.
 */
#include "Engine/Http/HttpHandlePool.h"

#include "Engine/Http/CurlLibrary.h"

namespace engine {

HttpHandlePool::HttpHandlePool(size_t kept) : kept_(kept) {
    // Reserved up front so that Give never reallocates.
    idle_.reserve(kept);
}

HttpHandlePool::~HttpHandlePool() {
    for (CURL* easy : idle_)
        Curl().easy_cleanup(easy);
}

CURL* HttpHandlePool::Take() {
    if (idle_.empty())
        return Curl().easy_init();
    CURL* easy = idle_.back();
    idle_.pop_back();
    return easy;
}

void HttpHandlePool::Give(CURL* easy) {
    if (!easy)
        return;
    Curl().easy_reset(easy);
    if (idle_.size() < kept_) {
        idle_.push_back(easy);
        return;
    }
    Curl().easy_cleanup(easy);
}

}  // namespace engine
