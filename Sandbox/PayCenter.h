#pragma once

#include <functional>
#include <string>

#include "Sandbox/NonceBook.h"
#include "Sandbox/SandboxContext.h"
#include "Sandbox/Wire.h"

namespace sandbox {

// The pay center under "/api/v1": it checks the app key, the signature, the timestamp and the
// nonce of every request, and answers in the envelope {"info", "status", "data" | "error"}.
class PayCenter {
  public:
    explicit PayCenter(SandboxContext& context);
    WireReply Handle(const WireRequest& request);

    // Error codes of refused requests.
    static constexpr int kBadSignature = 4001;
    static constexpr int kUnknownAppKey = 4002;
    static constexpr int kStaleTimestamp = 4003;
    static constexpr int kReplay = 4004;
    static constexpr int kBadParameter = 4005;
    static constexpr int kUnknownOrder = 4040;
    static constexpr int kUnknownPath = 4041;
    static constexpr int kDeclined = 4020;
    static constexpr int kInvalidCard = 4021;

  private:
    // Empty when the request may be served, else the refusal.
    std::optional<WireReply> Check(const WireRequest& request, double now);
    WireReply Serve(const WireRequest& request);

    WireReply Ok(nlohmann::ordered_json data);
    WireReply Refuse(int code, const std::string& message);
    WireReply WithData(WireReply reply, nlohmann::ordered_json data);

    // Validates the order parameters every launch carries; empty when they are fine.
    std::string CheckOrderParams(const WireRequest& request, double& amount);
    Order NewOrder(const WireRequest& request, const std::string& channel, double amount);
    WireReply Repeat(const Order& existing);
    WireReply LaunchWebview(const WireRequest& request, const std::string& channel);
    WireReply LaunchApplePay(const WireRequest& request);
    WireReply LaunchCard(const WireRequest& request);
    // Settles the new order's state as the card decides; the order is not stored yet.
    WireReply CardOutcome(Order& order, const std::string& number);
    WireReply Merchant(const WireRequest& request);
    WireReply Query(const WireRequest& request);
    // The launch answer of a new order, stored with it; or, when the app order id is known, the
    // answer its first launch got.
    WireReply CreateOnce(Order order, const std::function<WireReply(Order&)>& answer);

    SandboxContext& context_;
    NonceBook nonces_;
};

}  // namespace sandbox
