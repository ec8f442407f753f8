#include "Sandbox/NonceBook.h"

#include <chrono>

#include "Engine/Crypto/Digest.h"

namespace sandbox {

NonceBook::Shard& NonceBook::ShardOf(const std::string& nonce) {
    return shards_[std::hash<std::string>{}(nonce) % kShards];
}

NonceBook::Seen NonceBook::Check(const std::string& nonce, const Print& fingerprint, double now) {
    Shard& shard = ShardOf(nonce);
    std::unique_lock lock(shard.mutex);
    Sweep(shard, now);
    auto& entries = shard.entries;
    const auto [it, fresh] = entries.try_emplace(nonce, Entry{fingerprint, now, nullptr});
    if (fresh)
        return {};
    if (it->second.fingerprint != fingerprint)
        return {Verdict::Replay, {}};
    // A retry that overtakes the first attempt waits briefly for that attempt's answer.
    shard.answered.wait_for(lock, std::chrono::seconds(5), [&] {
        auto found = entries.find(nonce);
        return found == entries.end() || found->second.answer;
    });
    const auto found = entries.find(nonce);
    if (found == entries.end() || !found->second.answer)
        return {Verdict::Replay, {}};
    return {Verdict::Retry, Expand(*found->second.answer)};
}

WireReply NonceBook::Answer(const std::string& nonce, WireReply answer) {
    // Written out before the lock is taken: every request passes here.
    auto kept = std::make_shared<const WireReply>(Compact(std::move(answer)));
    Shard& shard = ShardOf(nonce);
    {
        std::lock_guard lock(shard.mutex);
        if (auto it = shard.entries.find(nonce); it != shard.entries.end())
            it->second.answer = kept;
    }
    shard.answered.notify_all();
    return *kept;
}

WireReply NonceBook::Compact(WireReply answer) {
    if (answer.document) {
        answer.body = DumpJson(*answer.document);
        answer.document.reset();
    }
    return answer;
}

// Undoes Compact. A body that is not JSON stays as text.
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

NonceBook::Print NonceBook::Fingerprint(const std::string& api, const Params& params) {
    // Each piece is preceded by its length, so no two requests write the same text.
    std::string text;
    text.reserve(256);
    const auto piece = [&](const std::string& part) {
        text += std::to_string(part.size());
        text += ':';
        text += part;
    };
    piece(api);
    for (const Param* param : SortedByKey(params)) {
        const auto& [key, value] = *param;
        if (key == "timestamp" || key == "signature")
            continue;
        text += '|';
        piece(key);
        piece(value);
    }
    return engine::Digest::Sha256(text);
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
