#pragma once

#include <atomic>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

namespace sandbox {

enum class FaultKind {
    Delay,        // answer after VALUE milliseconds
    Status,       // HTTP status VALUE
    Code,         // result code VALUE in the envelope
    Step,         // launch step VALUE
    State,        // order state VALUE in a query answer
    Reset,        // the connection is reset, nothing is answered
    Hang,         // never answered
    Garbage,      // bytes that are no JSON
    Truncate,     // the answer cut short of its announced length
    Huge,         // a body of VALUE bytes (default past the client's cap), with its length
    ChunkedHuge,  // the same, chunked, with no length
};

// One entry of the fault list: "PATH:KIND[=VALUE][*COUNT]", PATH being the API path as the
// catalogues write it. COUNT answers are affected; without it every answer is.
struct Fault {
    std::string path;
    FaultKind kind = FaultKind::Delay;
    std::string value;
    long long number = 0;  // VALUE as a number for the kinds that take one
    int remaining = -1;    // -1: every answer
    std::string rule;

    // Nothing, and the reason in `problem`, for a rule that does not follow the form.
    static std::optional<Fault> Parse(const std::string& rule, std::string& problem);
    // Changes only what the answer says, so the service's own record of it stays true.
    bool ChangesContent() const;
};

// The faults tests set; shared by the server's threads.
class FaultList {
  public:
    void Add(Fault fault);
    // Empty on success, else what is wrong with which rule; nothing is added then.
    std::string AddRules(const std::vector<std::string>& rules);
    void Clear();
    // The first fault for this path that has answers left, counted as used.
    std::optional<Fault> Take(const std::string& path);
    nlohmann::json Describe();

  private:
    std::mutex mutex_;
    std::vector<Fault> faults_;
    // Mirrors faults_.empty(): every answer asks, and there is mostly no fault to take.
    std::atomic<bool> empty_ = true;
};

// Applies a content fault to an answer document of either service.
void ApplyContentFault(const Fault& fault, nlohmann::ordered_json& document, bool payCenter,
                       double now);

}  // namespace sandbox
