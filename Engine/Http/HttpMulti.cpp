#include "Engine/Http/HttpMulti.h"

#include <chrono>
#include <thread>

#include "Engine/Http/CurlLibrary.h"

namespace engine {

namespace {

// A burst of requests shares a few kept-alive connections instead of opening one socket each,
// which neither the server nor a player's router thanks us for.
constexpr long kConnectionsPerHost = 6;

}  // namespace

HttpMulti::HttpMulti() : multi_(Curl().multi_init()) {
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
}

bool HttpMulti::Add(std::unique_ptr<HttpTransfer> transfer, std::string& problem) {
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
        done.push_back({transfer.Id(), transfer.Finish(result), transfer.Description()});
        transfers_.erase(found);
    }
    return done;
}

void HttpMulti::Wait(int milliseconds) {
    if (!multi_ || Curl().multi_poll(multi_, nullptr, 0, milliseconds, nullptr) != CURLM_OK)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void HttpMulti::Wake() {
    if (multi_)
        Curl().multi_wakeup(multi_);
}

}  // namespace engine
