#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <vector>

namespace engine {

// Easy handles kept between exchanges. A handle that has run a transfer keeps the buffers it
// grew for it, so handing it to the next exchange spares their allocation and the handle's own,
// which stood out among the worker's costs on a loopback round trip. Only the worker thread
// touches it.
class HttpHandlePool {
  public:
    explicit HttpHandlePool(size_t kept);
    ~HttpHandlePool();
    HttpHandlePool(const HttpHandlePool&) = delete;
    HttpHandlePool& operator=(const HttpHandlePool&) = delete;

    // A handle with every option at libcurl's default, or nullptr when libcurl cannot make one.
    CURL* Take();
    // The handle must be off any multi handle. Its options go back to the defaults at once, so
    // nothing it pointed at (header list, MIME body, error buffer) is read again.
    void Give(CURL* easy);

    size_t Idle() const { return idle_.size(); }

  private:
    std::vector<CURL*> idle_;
    size_t kept_;
};

}  // namespace engine
