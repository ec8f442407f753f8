#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

#include "Sandbox/Wire.h"

namespace sandbox {

// The pay center's used nonces. A request that comes again with its nonce and the same content
// (a retry: only its timestamp and signature differ) gets the answer the first one got; a
// different request with a used nonce is a replay. A nonce is kept while a request carrying it
// could still pass the timestamp check.
class NonceBook {
  public:
    explicit NonceBook(double keepSeconds) : keepSeconds_(keepSeconds) {}

    enum class Verdict { Fresh, Retry, Replay };
    struct Seen {
        Verdict verdict = Verdict::Fresh;
        WireReply answer;  // for Retry
    };
    // A fresh nonce is reserved for the caller, who must Answer() it.
    Seen Check(const std::string& nonce, const std::string& fingerprint, double now);
    void Answer(const std::string& nonce, const WireReply& answer);

    // What identifies a request across its retries: the path and every parameter but the
    // timestamp and the signature. Hashed, so card data is never kept here.
    static std::string Fingerprint(const std::string& api, const Params& params);

  private:
    struct Entry {
        std::string fingerprint;
        double at = 0;
        // Kept as text: retries are rare, and many answers stay here for minutes.
        std::optional<WireReply> answer;
    };
    static WireReply Compact(const WireReply& answer);
    static WireReply Expand(const WireReply& kept);
    void Sweep(double now);

    double keepSeconds_;
    std::mutex mutex_;
    std::condition_variable answered_;
    std::unordered_map<std::string, Entry> entries_;
    double lastSweep_ = 0;
};

}  // namespace sandbox
