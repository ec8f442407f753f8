#include "Engine/Http/HttpHandlePool.h"

namespace engine {

HttpHandlePool::HttpHandlePool(size_t kept) : kept_(kept) {
    idle_.reserve(kept);
}

HttpHandlePool::~HttpHandlePool() {
    for (CURL* easy : idle_)
        curl_easy_cleanup(easy);
}

CURL* HttpHandlePool::Take() {
    if (idle_.empty())
        return curl_easy_init();
    CURL* easy = idle_.back();
    idle_.pop_back();
    return easy;
}

void HttpHandlePool::Give(CURL* easy) {
    if (!easy)
        return;
    curl_easy_reset(easy);
    if (idle_.size() < kept_) {
        idle_.push_back(easy);
        return;
    }
    curl_easy_cleanup(easy);
}

}  // namespace engine
