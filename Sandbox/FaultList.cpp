/*
 * Turns text rules into faults and hands them out by request path. Fault::Parse checks one rule,
 * AddRules stores a batch, and Take gives a request the first stored fault for its path, using up
 * one of its counted uses. ApplyContentFault rewrites a reply document for the kinds that change
 * content and leaves it alone for the rest. The list is changed under the mutex, and empty_
 * follows it so that Take can return without locking when no fault is set.
 */
#include "Sandbox/FaultList.h"

#include <charconv>
#include <map>

namespace sandbox {
namespace {

// The client's default cap on a response body is 4 MiB; twice that is past it.
constexpr long long kDefaultHugeBytes = 8ll << 20;

// The two flags give four cases: delay needs a number, step needs text, huge takes a number or
// falls back to the default size, and reset must have no value.
struct KindInfo {
    FaultKind kind;
    bool needsValue;
    bool numeric;
};

const std::map<std::string, KindInfo>& Kinds() {
    static const std::map<std::string, KindInfo> kinds = {
        {"delay", {FaultKind::Delay, true, true}},
        {"status", {FaultKind::Status, true, true}},
        {"code", {FaultKind::Code, true, true}},
        {"step", {FaultKind::Step, true, false}},
        {"state", {FaultKind::State, true, true}},
        {"reset", {FaultKind::Reset, false, false}},
        {"hang", {FaultKind::Hang, false, false}},
        {"garbage", {FaultKind::Garbage, false, false}},
        {"truncate", {FaultKind::Truncate, false, false}},
        {"huge", {FaultKind::Huge, false, true}},
        {"chunked-huge", {FaultKind::ChunkedHuge, false, true}},
    };
    return kinds;
}

// Use `out` only on true: "12x" stores 12 and still fails.
bool ParseNumber(const std::string& text, long long& out) {
    const char* end = text.data() + text.size();
    auto [at, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && at == end;
}

bool ValueFits(FaultKind kind, long long n) {
    switch (kind) {
        case FaultKind::Delay:
            return n >= 0 && n <= 600000;
        case FaultKind::Status:
            return n >= 100 && n <= 599;
        case FaultKind::Huge:
        case FaultKind::ChunkedHuge:
            return n > 0 && n <= (1ll << 31);
        default:
            return true;
    }
}

// Splits "KIND[=VALUE][*COUNT]" into its pieces.
bool SplitKind(const std::string& text, std::string& kind, std::string& value, std::string& count) {
    // The last star starts the count, so "step=a*b*2" gives the value "a*b" and the count 2. The
    // first '=' ends the kind, so a value may hold more of them.
    const size_t star = text.rfind('*');
    const std::string head = star == std::string::npos ? text : text.substr(0, star);
    count = star == std::string::npos ? "" : text.substr(star + 1);
    const size_t equals = head.find('=');
    kind = head.substr(0, equals);
    value = equals == std::string::npos ? "" : head.substr(equals + 1);
    return star == std::string::npos || !count.empty();
}

}  // namespace

// "/pay:status=503*2" gives the path "/pay", the kind Status, the number 503 and remaining 2. The
// first colon ends the path, so a path cannot hold one. `problem` is written only on failure.
std::optional<Fault> Fault::Parse(const std::string& rule, std::string& problem) {
    const size_t colon = rule.find(':');
    if (colon == std::string::npos || colon == 0) {
        problem = "'" + rule + "' is not PATH:KIND[=VALUE][*COUNT]";
        return std::nullopt;
    }
    Fault fault;
    fault.rule = rule;
    fault.path = rule.substr(0, colon);
    std::string kind, count;
    if (!SplitKind(rule.substr(colon + 1), kind, fault.value, count)) {
        problem = "'" + rule + "': the count after '*' is missing";
        return std::nullopt;
    }
    const auto info = Kinds().find(kind);
    if (info == Kinds().end()) {
        problem = "'" + rule + "': unknown fault kind '" + kind + "'";
        return std::nullopt;
    }
    fault.kind = info->second.kind;
    if (info->second.needsValue && fault.value.empty()) {
        problem = "'" + rule + "': " + kind + " needs a value";
        return std::nullopt;
    }
    if (!info->second.numeric && !info->second.needsValue && !fault.value.empty()) {
        problem = "'" + rule + "': " + kind + " takes no value";
        return std::nullopt;
    }
    if (info->second.numeric) {
        // Survives only for the two huge kinds without a value; the other numeric kinds were
        // refused above when theirs was missing.
        fault.number = kDefaultHugeBytes;
        if (!fault.value.empty() &&
            (!ParseNumber(fault.value, fault.number) || !ValueFits(fault.kind, fault.number))) {
            problem = "'" + rule + "': '" + fault.value + "' is not a fitting number for " + kind;
            return std::nullopt;
        }
    }
    // -1 stands for no limit, as Take lowers only counts above 0. The cap on a given count keeps
    // the cast to int exact.
    long long times = -1;
    if (!count.empty() && (!ParseNumber(count, times) || times < 1 || times > 1000000)) {
        problem = "'" + rule + "': the count must be a whole number from 1";
        return std::nullopt;
    }
    fault.remaining = static_cast<int>(times);
    return fault;
}

// These are the kinds ApplyContentFault acts on; the two lists have to stay in step.
bool Fault::ChangesContent() const {
    return kind == FaultKind::Code || kind == FaultKind::Step || kind == FaultKind::State;
}

void FaultList::Add(Fault fault) {
    std::lock_guard lock(mutex_);
    faults_.push_back(std::move(fault));
    empty_ = false;
}

// All or nothing: every rule is parsed before the list is touched, and the first bad one returns
// its problem with nothing added. An empty string means success.
std::string FaultList::AddRules(const std::vector<std::string>& rules) {
    std::vector<Fault> parsed;
    for (const auto& rule : rules) {
        std::string problem;
        auto fault = Fault::Parse(rule, problem);
        if (!fault)
            return problem;
        parsed.push_back(std::move(*fault));
    }
    std::lock_guard lock(mutex_);
    for (auto& fault : parsed)
        faults_.push_back(std::move(fault));
    empty_ = faults_.empty();
    return {};
}

void FaultList::Clear() {
    std::lock_guard lock(mutex_);
    faults_.clear();
    empty_ = true;
}

std::optional<Fault> FaultList::Take(const std::string& path) {
    if (empty_)
        return std::nullopt;
    std::lock_guard lock(mutex_);
    // The oldest fault for the path wins, so one without a count hides later ones for that path
    // until Clear.
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (it->path != path)
            continue;
        // Copied because the entry may be erased next: a count of 2 drops to 1 and stays, then to
        // 0 and goes. The copy keeps the count from before this use.
        Fault taken = *it;
        if (it->remaining > 0 && --it->remaining == 0)
            faults_.erase(it);
        empty_ = faults_.empty();
        return taken;
    }
    return std::nullopt;
}

nlohmann::json FaultList::Describe() {
    std::lock_guard lock(mutex_);
    nlohmann::json list = nlohmann::json::array();
    for (const auto& fault : faults_)
        list.push_back(
            {{"rule", fault.rule}, {"path", fault.path}, {"remaining", fault.remaining}});
    return list;
}

void ApplyContentFault(const Fault& fault, nlohmann::ordered_json& document, bool payCenter,
                       double now) {
    // Puts an object in place of data that is missing or of another type, since setting a key on
    // an array or a number would throw.
    const auto ensureData = [&]() -> nlohmann::ordered_json& {
        if (!document.contains("data") || !document["data"].is_object())
            document["data"] = nlohmann::ordered_json::object();
        return document["data"];
    };
    switch (fault.kind) {
        case FaultKind::Code:
            // The whole document is replaced, so whatever data the reply held is gone.
            if (payCenter)
                document = {
                    {"info", ""},
                    {"status", 0},
                    {"error", {{"error_code", fault.number}, {"error_msg", "sandbox fault"}}}};
            else
                document = {{"code", fault.number},
                            {"time", static_cast<long long>(now)},
                            {"message", "sandbox fault"},
                            {"error", "sandbox fault: code " + fault.value}};
            break;
        case FaultKind::Step:
            ensureData()["step"] = fault.value;
            // Risk control holds an order only until its end time, so the fault gives one an
            // hour ahead: without it the client would rightly go on with the checkout.
            if (fault.value == "risk_control")
                ensureData()["risk_charge_end_time"] = static_cast<long long>(now) + 3600;
            break;
        case FaultKind::State:
            ensureData()["status"] = fault.number;
            break;
        default:
            break;
    }
}

}  // namespace sandbox
