#include "Sandbox/NonceBook.h"

#include <chrono>

#include "Engine/Crypto/Digest.h"

namespace sandbox {

NonceBook::Shard& NonceBook::ShardOf(const std::string& nonce) {
    return shards_[std::hash<std::string>{}(nonce) % kShards];
}

NonceBook::Seen NonceBook::Check(const std::string& nonce, const std::string& fingerprint,
                                 double now) {
    Shard& shard = ShardOf(nonce);
    std::unique_lock lock(shard.mutex);
    Sweep(shard, now);
    auto& entries = shard.entries;
    auto it = entries.find(nonce);
    if (it == entries.end()) {
        entries[nonce] = Entry{fingerprint, now, std::nullopt};
        return {};
    }
    if (it->second.fingerprint != fingerprint)
        return {Verdict::Replay, {}};
    // A retry that overtakes the first attempt waits briefly for that attempt's answer.
    shard.answered.wait_for(lock, std::chrono::seconds(5), [&] {
        auto found = entries.find(nonce);
        return found == entries.end() || found->second.answer.has_value();
    });
    it = entries.find(nonce);
    if (it == entries.end() || !it->second.answer)
        return {Verdict::Replay, {}};
    return {Verdict::Retry, Expand(*it->second.answer)};
}

WireReply NonceBook::Answer(const std::string& nonce, const WireReply& answer) {
    // Written out before the lock is taken: every request passes here.
    WireReply kept = Compact(answer);
    Shard& shard = ShardOf(nonce);
    {
        std::lock_guard lock(shard.mutex);
        if (auto it = shard.entries.find(nonce); it != shard.entries.end())
            it->second.answer = kept;
    }
    shard.answered.notify_all();
    return kept;
}

WireReply NonceBook::Compact(const WireReply& answer) {
    WireReply kept;
    kept.status = answer.status;
    kept.contentType = answer.contentType;
    kept.zip = answer.zip;
    kept.location = answer.location;
    kept.body = answer.document ? DumpJson(*answer.document) : answer.body;
    return kept;
}

WireReply NonceBook::Expand(const WireReply& kept) {
    WireReply answer = kept;
    if (answer.contentType == "application/json" && !answer.body.empty()) {
        auto document = nlohmann::ordered_json::parse(answer.body, nullptr, false);
        if (!document.is_discarded()) {
            answer.document = std::move(document);
            answer.body.clear();
        }
    }
    return answer;
}

std::string NonceBook::Fingerprint(const std::string& api, const Params& params) {
    std::string text = std::to_string(api.size()) + ":" + api;
    for (const auto& [key, value] : SortedByKey(params)) {
        if (key == "timestamp" || key == "signature")
            continue;
        text += "|" + std::to_string(key.size()) + ":" + key + std::to_string(value.size()) + ":" +
                value;
    }
    return engine::Digest::Sha256Hex(text);
}

void NonceBook::Sweep(Shard& shard, double now) {
    if (now - shard.lastSweep < 10)
        return;
    shard.lastSweep = now;
    auto& entries = shard.entries;
    for (auto it = entries.begin(); it != entries.end();)
        it = now - it->second.at > keepSeconds_ ? entries.erase(it) : std::next(it);
}

}  // namespace sandbox
