#include "Sandbox/NonceBook.h"

#include <chrono>

#include "Engine/Crypto/Digest.h"

namespace sandbox {

NonceBook::Seen NonceBook::Check(const std::string& nonce, const std::string& fingerprint,
                                 double now) {
    std::unique_lock lock(mutex_);
    Sweep(now);
    auto it = entries_.find(nonce);
    if (it == entries_.end()) {
        entries_[nonce] = Entry{fingerprint, now, std::nullopt};
        return {};
    }
    if (it->second.fingerprint != fingerprint)
        return {Verdict::Replay, {}};
    // A retry that overtakes the first attempt waits briefly for that attempt's answer.
    answered_.wait_for(lock, std::chrono::seconds(5), [&] {
        auto found = entries_.find(nonce);
        return found == entries_.end() || found->second.answer.has_value();
    });
    it = entries_.find(nonce);
    if (it == entries_.end() || !it->second.answer)
        return {Verdict::Replay, {}};
    return {Verdict::Retry, Expand(*it->second.answer)};
}

void NonceBook::Answer(const std::string& nonce, const WireReply& answer) {
    {
        std::lock_guard lock(mutex_);
        if (auto it = entries_.find(nonce); it != entries_.end())
            it->second.answer = Compact(answer);
    }
    answered_.notify_all();
}

WireReply NonceBook::Compact(const WireReply& answer) {
    WireReply kept = answer;
    if (kept.document) {
        kept.body = DumpJson(*kept.document);
        kept.document.reset();
    }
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

void NonceBook::Sweep(double now) {
    if (now - lastSweep_ < 10)
        return;
    lastSweep_ = now;
    for (auto it = entries_.begin(); it != entries_.end();)
        it = now - it->second.at > keepSeconds_ ? entries_.erase(it) : std::next(it);
}

}  // namespace sandbox
