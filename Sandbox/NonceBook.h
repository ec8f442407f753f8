#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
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
    // What identifies a request across its retries: the path and every parameter but the
    // timestamp and the signature. Hashed, so card data is never kept here.
    using Print = std::array<unsigned char, 32>;

    // A fresh nonce is reserved for the caller, who must Answer() it.
    Seen Check(const std::string& nonce, const Print& fingerprint, double now);
    // Keeps the answer for retries; returns it written out as text, as it is kept.
    WireReply Answer(const std::string& nonce, WireReply answer);

    static Print Fingerprint(const std::string& api, const Params& params);

  private:
    struct Entry {
        Print fingerprint{};
        double at = 0;
        // Kept as text: retries are rare, and many answers stay here for minutes. Empty until
        // the first attempt has been answered.
        std::shared_ptr<const WireReply> answer;
    };
    // Nonces are spread over shards by their hash, so the server's threads seldom wait on each
    // other here.
    struct Shard {
        std::mutex mutex;
        std::condition_variable answered;
        std::unordered_map<std::string, Entry> entries;
        double lastSweep = 0;
    };
    static constexpr size_t kShards = 16;
    static WireReply Compact(WireReply answer);
    static WireReply Expand(const WireReply& kept);
    Shard& ShardOf(const std::string& nonce);
    void Sweep(Shard& shard, double now);

    double keepSeconds_;
    std::array<Shard, kShards> shards_;
};

}  // namespace sandbox
