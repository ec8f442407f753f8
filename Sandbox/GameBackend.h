#pragma once

#include <functional>
#include <map>
#include <string>

#include "Sandbox/SandboxContext.h"
#include "Sandbox/Wire.h"

namespace sandbox {

// The game backend under "/api": it reads the parameters from a query, a form, a JSON body or
// the encrypted envelope, checks their signature and timestamp, and answers the catalogue's
// paths in the envelope {"code", "time", "message", "data"}.
class GameBackend {
  public:
    explicit GameBackend(SandboxContext& context);
    WireReply Handle(const WireRequest& request);

    // Result codes of the envelope.
    static constexpr int kSucc = 0;
    static constexpr int kSignError = 1099;
    static constexpr int kCommonError = 20001;

  private:
    using Route = std::function<WireReply(const WireRequest&)>;
    void AddRoutes();
    // Parameters of a JSON body, the envelope opened; false with the answer set when it fails.
    bool ReadJsonBody(const WireRequest& request, Params& params, WireReply& refusal);
    bool OpenEnvelope(const nlohmann::json& envelope, Params& params, WireReply& refusal);
    std::string CheckTimestamp(const Params& params);

    WireReply Ok(nlohmann::ordered_json data);
    WireReply Refuse(int code, const std::string& error);

    WireReply Channels();
    WireReply Mall();
    WireReply CreateCharge(const WireRequest& request);
    WireReply CreateCreditCharge();
    WireReply WebviewCommit(const WireRequest& request);
    WireReply PayCenterOrder(const WireRequest& request);
    WireReply PayCenterQuery(const WireRequest& request);
    WireReply Kyc(const std::string& api, const WireRequest& request);

    SandboxContext& context_;
    std::map<std::string, Route> routes_;
};

}  // namespace sandbox
