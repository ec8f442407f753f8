#include "Engine/Http/HttpMulti.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <thread>

#include "Engine/Http/CurlLibrary.h"

namespace engine {

namespace {

// A burst of requests shares a few kept-alive connections instead of opening one socket each,
// which neither the server nor a player's router thanks us for.
constexpr long kConnectionsPerHost = 6;
// As many idle handles as one host's connections can keep busy, plus a couple for a second host.
constexpr size_t kIdleHandles = 8;

}  // namespace

HttpMulti::HttpMulti()
    : multi_(Curl().multi_init()),
      wakeFd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)),
      handles_(kIdleHandles) {
    if (multi_)
        Curl().multi_setopt(multi_, CURLMOPT_MAX_HOST_CONNECTIONS, kConnectionsPerHost);
}

HttpMulti::~HttpMulti() {
    // libcurl wants every easy handle off the multi handle before either is freed.
    for (auto& [easy, transfer] : transfers_)
        Curl().multi_remove_handle(multi_, easy);
    transfers_.clear();
    if (multi_)
        Curl().multi_cleanup(multi_);
    if (wakeFd_ >= 0)
        close(wakeFd_);
}

bool HttpMulti::Add(HttpRequestId id, HttpRequest& request, const HttpUrl& url,
                    std::string& problem) {
    std::unique_ptr<HttpTransfer> transfer =
        HttpTransfer::Create(id, request, url, handles_, problem);
    if (!transfer)
        return false;
    CURLMcode code =
        multi_ ? Curl().multi_add_handle(multi_, transfer->Handle()) : CURLM_OUT_OF_MEMORY;
    if (code != CURLM_OK) {
        problem = Curl().multi_strerror(code);
        return false;
    }
    CURL* easy = transfer->Handle();
    transfers_.emplace(easy, std::move(transfer));
    return true;
}

bool HttpMulti::Remove(HttpRequestId id) {
    for (auto it = transfers_.begin(); it != transfers_.end(); ++it) {
        if (it->second->Id() != id)
            continue;
        Curl().multi_remove_handle(multi_, it->first);
        transfers_.erase(it);
        return true;
    }
    return false;
}

std::vector<HttpMulti::Done> HttpMulti::Perform() {
    std::vector<Done> done;
    if (!multi_)
        return done;
    int running = 0;
    Curl().multi_perform(multi_, &running);
    int queued = 0;
    while (CURLMsg* message = Curl().multi_info_read(multi_, &queued)) {
        if (message->msg != CURLMSG_DONE)
            continue;
        // The message dies with the removal below, so read it first.
        CURL* easy = message->easy_handle;
        const CURLcode result = message->data.result;
        Curl().multi_remove_handle(multi_, easy);
        auto found = transfers_.find(easy);
        if (found == transfers_.end())
            continue;
        HttpTransfer& transfer = *found->second;
        HttpResponse response = transfer.Finish(result);
        std::string description = response.Succeeded() ? std::string() : transfer.Description();
        done.push_back({transfer.Id(), std::move(response), std::move(description)});
        transfers_.erase(found);
    }
    return done;
}

void HttpMulti::Wait(int milliseconds) {
    curl_waitfd wake{wakeFd_, CURL_WAIT_POLLIN, 0};
    const unsigned extra = wakeFd_ >= 0 ? 1 : 0;
    if (!multi_ || Curl().multi_poll(multi_, &wake, extra, milliseconds, nullptr) != CURLM_OK) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return;
    }
    if (wake.revents != 0)
        DrainWakes();
}

void HttpMulti::DrainWakes() {
    // Every wake since the last drain is one count of the eventfd: one read takes them all.
    std::uint64_t wakes = 0;
    while (read(wakeFd_, &wakes, sizeof wakes) < 0 && errno == EINTR) {
    }
}

void HttpMulti::Wake() {
    if (wakeFd_ >= 0) {
        const std::uint64_t one = 1;
        // Fails only when the count would overflow, with a wake already pending.
        while (write(wakeFd_, &one, sizeof one) < 0 && errno == EINTR) {
        }
    } else if (multi_) {
        Curl().multi_wakeup(multi_);
    }
}

}  // namespace engine
